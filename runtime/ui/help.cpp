/*
 * Reads a help text into topics and shows them as HTML in one viewer window. HelpBook::parse()
 * builds the list that find() and search() scan, and HelpViewer turns a topic, the contents or the
 * search hits into a page for showPage(). Links carry the topic name as their URL fragment, so a
 * click comes back as a call of showTopic(). The free functions at the end share one book and one
 * viewer.
 */
#include "runtime/ui/help.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/window.h"

namespace rt::ui {
namespace {

// The part of a name that counts in comparisons: " ~Word_Index " gives "Word_Index". The result is
// a view into the argument, whose text must outlive it.
std::string_view bare(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (!name.empty() && name.front() == '~') name.remove_prefix(1);
  return clipped(name);
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The file is read in binary, so lines ending in CR LF still carry the CR.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// Text without leading and trailing empty lines.
std::string trimLines(const std::string& s) {
  size_t b = s.find_first_not_of("\r\n \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of("\r\n \t");
  return s.substr(b, e - b + 1);
}

// Quotes are escaped too, which the links need because the name stands inside a quoted attribute.
QString escaped(const std::string& s) { return toQt(s).toHtmlEscaped(); }

}  // namespace

bool HelpBook::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Leaves before parse(), so a file that cannot be opened keeps the earlier topics.
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  parse(all.str());
  return true;
}

void HelpBook::parse(const std::string& text) {
  topics_.clear();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // "== ~Word_Index | All words" gives the name "~Word_Index" and the title "All words"; without
    // the bar the title would be "Word Index". Lines ahead of the first such heading are dropped.
    if (line.rfind("== ", 0) == 0) {
      std::string head = line.substr(3);
      size_t bar = head.find(" | ");
      HelpTopic t;
      t.name = trimmed(head.substr(0, bar));
      t.title = bar == std::string::npos ? titleFromName(t.name) : trimmed(head.substr(bar + 3));
      topics_.push_back(std::move(t));
    } else if (!topics_.empty()) {
      topics_.back().text += line + "\n";
    }
  }
  for (HelpTopic& t : topics_) t.text = trimLines(t.text);
}

// The first of several topics with equal names wins. The pointer leads into topics_, so the next
// load() or parse() makes it invalid; the same goes for the results of search().
const HelpTopic* HelpBook::find(const std::string& name) const {
  std::string_view want = bare(name);
  for (const HelpTopic& t : topics_)
    if (compareNoCase(bare(t.name), want) == 0) return &t;
  return nullptr;
}

std::vector<const HelpTopic*> HelpBook::search(const std::string& words) const {
  std::vector<const HelpTopic*> found;
  // The words are sought as one phrase, not one by one: "word index" matches only where the two
  // stand together.
  std::string want = toUpper(trimmed(words));
  // An empty phrase would be found in every topic.
  if (want.empty()) return found;
  for (const HelpTopic& t : topics_)
    if (toUpper(t.title).find(want) != std::string::npos ||
        toUpper(t.text).find(want) != std::string::npos)
      found.push_back(&t);
  return found;
}

std::string HelpBook::titleFromName(const std::string& name) {
  std::string t(bare(name));
  for (char& c : t)
    if (c == '_') c = ' ';
  return trimmed(t);
}

// The book is not owned and must outlive the viewer.
HelpViewer::HelpViewer(const HelpBook* book, QWidget* parent)
    : QWidget(parent), book_(book), browser_(new QTextBrowser(this)) {
  setWindowTitle(tr("Help"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  // Keeps the browser from loading the link itself; anchorClicked still arrives and selects the
  // topic.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { showTopic(fromQt(url.fragment())); });
  resize(520, 420);
}

void HelpViewer::showPage(const QString& title, const QString& html) {
  title_ = title;
  setWindowTitle(title);
  browser_->setHtml(html);
}

void HelpViewer::showTopic(const std::string& name) {
  const HelpTopic* t = book_ ? book_->find(name) : nullptr;
  std::string title = t ? t->title : HelpBook::titleFromName(name);
  QString html = "<h2>" + escaped(title) + "</h2>";
  if (t && !t->text.empty()) {
    // An empty line parts paragraphs and a single newline becomes a line break. Escaping comes
    // first, since afterwards it would turn the break tags into visible text.
    for (const QString& para : toQt(t->text).split(QStringLiteral("\n\n")))
      html += "<p>" + para.toHtmlEscaped().replace('\n', "<br>") + "</p>";
  }
  showPage(toQt(title), html);
}

void HelpViewer::showContents() {
  QString html = "<h2>" + tr("Contents") + "</h2>";
  const HelpTopic* contents = book_ ? book_->find("Contents") : nullptr;
  if (contents) {
    // Each line names a topic (a link) or, when it names none, a heading.
    bool inList = false;
    std::istringstream in(contents->text);
    std::string line;
    while (std::getline(in, line)) {
      std::string name = trimmed(line);
      if (name.empty()) continue;
      const HelpTopic* t = book_->find(name);
      // A list opens at the first topic after a heading and closes at the next heading. Two
      // topics, a heading and a topic give a list of two, the heading and a list of one.
      if (t && !inList) html += "<ul>";
      if (!t && inList) html += "</ul>";
      inList = t != nullptr;
      html += t ? "<li><a href=\"#" + escaped(t->name) + "\">" + escaped(t->title) + "</a></li>"
                : "<h3>" + escaped(name) + "</h3>";
    }
    // Closes the list when the last line was a topic.
    if (inList) html += "</ul>";
  } else if (book_) {
    html += "<ul>";
    for (const HelpTopic& t : book_->topics())
      html += "<li><a href=\"#" + escaped(t.name) + "\">" + escaped(t.title) + "</a></li>";
    html += "</ul>";
  }
  showPage(tr("Contents"), html);
}

void HelpViewer::showSearch(const std::string& words) {
  QString html = "<h2>" + tr("Search") + ": " + escaped(words) + "</h2><ul>";
  if (book_)
    for (const HelpTopic* t : book_->search(words))
      html += "<li><a href=\"#" + escaped(t->name) + "\">" + escaped(t->title) + "</a></li>";
  showPage(tr("Search"), html + "</ul>");
}

QString HelpViewer::text() const { return browser_->toPlainText(); }

namespace {

// Returns a reference, so that openViewer() and the destroyed handler change the same pointer.
HelpViewer*& viewerSlot() {
  static HelpViewer* v = nullptr;
  return v;
}

HelpViewer* openViewer() {
  HelpViewer*& v = viewerSlot();
  if (!v) {
    v = new HelpViewer(&helpBook());
    v->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the viewer deletes it; without this reset the next call would use a dangling pointer
    // instead of making a new viewer.
    QObject::connect(v, &QObject::destroyed, [] { viewerSlot() = nullptr; });
    // Over the window it is asked from, clear of the frame's menus.
    v->setGeometry(dialogPlace(v->size()));
  }
  v->show();
  // An open viewer may lie behind other windows.
  v->raise();
  return v;
}

}  // namespace

HelpBook& helpBook() {
  static HelpBook book;
  return book;
}

void setHelpFile(const std::string& path) { helpBook().load(path); }
void showHelp(const std::string& topic) { openViewer()->showTopic(topic); }

void setHelpKey(QWidget* widget, const std::string& topic) {
  auto* key = new QShortcut(QKeySequence::HelpContents, widget);
  // The key works only while the focus is in this widget or its children, so other widgets can
  // have topics of their own.
  key->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(key, &QShortcut::activated, widget, [topic] { showHelp(topic); });
}
void showHelpContents() { openViewer()->showContents(); }
void showHelpSearch(const std::string& words) { openViewer()->showSearch(words); }
HelpViewer* helpViewer() { return viewerSlot(); }

}  // namespace rt::ui
