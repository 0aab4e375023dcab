// Every window the program registers, opened offscreen at two font sizes
// (the fonts of the preferences at the other one) over a mail and over a
// forum database at its first (built-in) place, with
// every page of its wizards and tab sheets, and the windows and forms that it
// opens in turn: no control lies outside its parent, none is smaller than
// its contents need (an entry field lower than its font, a button or label
// narrower than its text, a wrapped label or explanation box shorter than
// its text), a list at its first size shows its columns whole; a window
// lies inside the frame's client area, a form centred over the window that
// opened it. Each window's picture is kept in the build directory
// (walk_<name>_<points>.png, its further pages _p<n>, its forms
// walk_<name>_<points>_<form>.png).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "runtime/ui/event.h"
#include "runtime/ui/framewindow.h"
#include "runtime/ui/listengine.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/procedure.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace {

using frametest::pump;
using Faults = std::vector<std::string>;

// The factories as the program registered them when it loaded, taken
// before any test replaces them with probes.
const frametest::OwnWindows& registered() { return frametest::OwnWindows::get(); }

class KeepRegistrations : public ::testing::Environment {
 public:
  void SetUp() override { registered(); }
};

[[maybe_unused]] const auto* const kKeep = ::testing::AddGlobalTestEnvironment(new KeepRegistrations);

// What a window opens for the walk besides the forms of its lists' insert
// and change requests: an event posted to it, or a button pressed in it (by
// object name or caption), and the registered window that then opens, or
// the window itself changed (the standard search with its options, a
// wizard's next page), or nullptr for a form, which the walk meets as a
// dialog.
struct Opener {
  const char* window;
  int event;
  const char* button;
  const char* opens;
};

const Opener kOpeners[] = {
    {"BrowseMail", EvOpenFind, nullptr, "MailFind"},
    {"BrowseMail", EvAttachTopics, nullptr, "Classify"},
    {"BrowseMail", EvExportSet, nullptr, "ExportProc"},
    {"BrowseMail", EvPrintSet, nullptr, "PrintProc"},
    {"BrowseMail", EvClassifySet, nullptr, "ClassifyProc"},
    {"BrowseMail", EvStatusSet, nullptr, "StatusProc"},
    {"BrowseMsgNmbr", EvOpenFind, nullptr, "FindText"},
    {"BrowseMsgNmbr", EvShowThread, nullptr, "ThreadTree"},
    {"BrowseMsgNmbr", EvExportSet, nullptr, "ExportProc"},
    {"MailFind", 0, "Options", "MailFind"},
    {"FindText", 0, "Options", "FindText"},
    {"BrowsePerson", 0, "Update", nullptr},
    {"BrowsePerson", 0, "Merge", "MergePersons"},
    {"StopList", 0, "Insert", nullptr},
    {"StartUpWizard", 0, "pathButton", nullptr},
    {"StartUpWizard", 0, "next0", "StartUpWizard"},
    {"ImportMeny", 0, "next0", "ImportMeny"},
    {"ImportMeny", 0, "select", nullptr},
};

QString withoutAmpersand(QString s) { return s.remove(QLatin1Char('&')); }

QAbstractButton* findButton(QWidget* w, const char* name) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->objectName() == QLatin1String(name) || withoutAmpersand(b->text()) == QLatin1String(name))
      return b;
  return nullptr;
}

// Controls whose inner parts are the control's own business.
bool insideComposite(const QWidget* w, const QWidget* top) {
  for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
        qobject_cast<const QToolBar*>(p) || qobject_cast<const QMenuBar*>(p) ||
        qobject_cast<const QStatusBar*>(p) || qobject_cast<const QLineEdit*>(p))
      return true;
  return false;
}

std::string describe(const QWidget* w) {
  std::string s = w->metaObject()->className();
  if (!w->objectName().isEmpty()) s += " '" + w->objectName().toStdString() + "'";
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
  if (!text.isEmpty()) s += " \"" + text.left(40).toStdString() + "\"";
  return s;
}

std::string px(int n) { return std::to_string(n) + " px"; }

// The width a push button needs for its caption, without the least width
// that the style gives a button of its own accord.
int captionWidth(const QPushButton* b) {
  const QStyle* style = b->style();
  const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                           style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
  int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
  return b->fontMetrics().horizontalAdvance(withoutAmpersand(b->text())) + margins + icon;
}

// What the control needs at least: its height for every field, also its
// width for a control that shows a caption.
void checkSize(const QWidget* w, Faults& faults) {
  QSize need = w->minimumSizeHint();
  if (auto* b = qobject_cast<const QPushButton*>(w))
    need.setWidth(std::min(need.width(), captionWidth(b)));
  const QSize has = w->size();
  const bool caption = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w) ||
                       (qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->wordWrap() &&
                        !static_cast<const QLabel*>(w)->text().isEmpty());
  const bool field = caption || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                     qobject_cast<const QAbstractSpinBox*>(w);
  if (!field || !need.isValid()) return;
  if (has.height() < need.height())
    faults.push_back(describe(w) + " is " + px(has.height()) + " high of " + px(need.height()));
  if (caption && has.width() < need.width())
    faults.push_back(describe(w) + " is " + px(has.width()) + " wide of " + px(need.width()));
}

// A wrapped label as high as its text at its width; an explanation box
// shows each of its texts without scrolling.
void checkWrappedText(const QWidget* w, Faults& faults) {
  if (auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap() && !l->text().isEmpty()) {
    const int need = l->heightForWidth(l->width());
    if (l->height() < need)
      faults.push_back(describe(w) + " cuts its text: " + px(l->height()) + " high of " + px(need));
  }
  auto* box = qobject_cast<const QTextEdit*>(w);
  if (!box) return;
  for (const QString& text : box->property(vm::kExplanationTexts).toStringList()) {
    QTextDocument doc;
    doc.setDefaultFont(box->font());
    doc.setDocumentMargin(box->document()->documentMargin());
    doc.setTextWidth(box->viewport()->width());
    doc.setPlainText(text);
    const int need = static_cast<int>(doc.size().height());
    if (box->viewport()->height() < need)
      faults.push_back(describe(w) + " cuts \"" + text.left(30).toStdString() + "...\": " +
                       px(box->viewport()->height()) + " high of " + px(need));
  }
}

Faults walk(QWidget* top) {
  Faults faults;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(top) || w->isWindow() || insideComposite(w, top)) continue;
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w)) continue;
    const QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
      faults.push_back(describe(w) + " lies outside its parent " + describe(parent));
    checkSize(w, faults);
    checkWrappedText(w, faults);
  }
  return faults;
}

// At its first size a window shows its lists' columns whole, unless it
// spans its area already.
void checkLists(QWidget* top, int areaWidth, Faults& faults) {
  if (top->width() >= areaWidth) return;
  for (auto* list : top->findChildren<rt::ui::ListView*>())
    if (list->isVisibleTo(top) && list->width() < list->wholeWidth())
      faults.push_back(describe(list) + " shows its columns in " + px(list->width()) + " of " +
                       px(list->wholeWidth()));
}

// The pages a window shows one at a time: its tab sheets and its stacks
// of wizard pages (not the stack inside a tab sheet).
struct Pages {
  QWidget* widget;
  int count() const;
  int current() const;
  void show(int i) const;
};
int Pages::count() const {
  if (auto* t = qobject_cast<QTabWidget*>(widget)) return t->count();
  return static_cast<QStackedWidget*>(widget)->count();
}
int Pages::current() const {
  if (auto* t = qobject_cast<QTabWidget*>(widget)) return t->currentIndex();
  return static_cast<QStackedWidget*>(widget)->currentIndex();
}
void Pages::show(int i) const {
  if (auto* t = qobject_cast<QTabWidget*>(widget))
    t->setCurrentIndex(i);
  else
    static_cast<QStackedWidget*>(widget)->setCurrentIndex(i);
}

std::vector<Pages> pagesOf(QWidget* top) {
  std::vector<Pages> all;
  for (auto* t : top->findChildren<QTabWidget*>()) all.push_back({t});
  for (auto* s : top->findChildren<QStackedWidget*>())
    if (!qobject_cast<QTabWidget*>(s->parentWidget())) all.push_back({s});
  return all;
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

class WindowWalk : public browsetest::MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    for (const auto& [name, f] : registered().program) v32::registerProgramWindow(name, f);
    for (const auto& [code, f] : registered().library) vm::registerSemaWindow(code, f);
    addPerson(1, "Owner", "Olga", "olga@home", 2, 1);
    addPerson(2, "Baker", "Bob", "bob@bake", 1, 2);
    addMail(11, 80000, 100, "Rolls", 2, 1, 1, 0, "Two dozen, please.");
    addMail(12, 80001, 200, "Loaves", 1, 2, 1, 0, "Ten, by Friday.");
    font_ = QApplication::font();
    frame_ = new rt::ui::FrameWindow;
    frame_->resize(1600, 1000);
    frame_->show();
    pump();
    // A form a window opens is walked where it stands, then closed, so the
    // walk goes on.
    QObject::connect(&dialogs_, &QTimer::timeout, [this] {
      QDialog* d = uitest::frontDialog();
      if (!d || inDialog_) return;
      inDialog_ = true;
      walkDialog(d);
      d->reject();
      inDialog_ = false;
    });
    dialogs_.start(100);
  }
  void TearDown() override {
    dialogs_.stop();
    QApplication::setFont(font_);
    frame_->closeFrame();
    delete frame_;
    pump();
    MailBrowseTest::TearDown();
  }

  // Opens each window at each size and walks it, the fonts of the
  // preferences (lists, texts, entries, trees) at the other size; the
  // browse of `skip` is left out (it opens over a database of its own kind
  // only).
  void walkAll(const std::string& skip) {
    Faults missing;
    int walked = 0;
    for (int points : {8, 14}) {
      QFont f = font_;
      f.setPointSize(points);
      QApplication::setFont(f);
      points_ = points;
      for (uint8_t item : {CfgListFont, CfgTextFont, CfgEntryFont, CfgTreeFont}) {
        int32_t size = 0;
        std::string name;
        Konfig(KonfigGet2, item, size, name);
        size = 8 + 14 - points;
        Konfig(KonfigSet2, item, size, name);
      }
      for (const auto& [name, factory] : registered().program)
        if (name != skip) walkOne(name, [&] { v32::startProgramWindow(name, 50000); }, missing, walked);
      for (const auto& [code, name] : frametest::libraryWindows())
        if (registered().library.count(code))
          walkOne(name, [code = code] { SemaFore(code); }, missing, walked);
    }
    std::string all;
    for (const std::string& s : faults_) all += "\n  " + s;
    EXPECT_TRUE(faults_.empty()) << all;
    EXPECT_GT(walked, 0);
    EXPECT_GT(formsWalked_, 0);
    std::string notOpen;
    for (const std::string& s : missing) notOpen += " " + s;
    if (!notOpen.empty()) std::printf("windows that did not stay open:%s\n", notOpen.c_str());
  }

  rt::ui::Window* running(const std::string& name) {
    const int id = rt::ui::TmGetId("", "", name);
    auto* w = id ? dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(id)) : nullptr;
    return w && !w->closing() ? w : nullptr;
  }

  std::string where(const std::string& name) const { return name + " at " + std::to_string(points_) + " pt"; }

  void note(const std::string& name, const Faults& found) {
    for (const std::string& s : found) faults_.push_back(where(name) + ": " + s);
  }

  void picture(QWidget* w, const std::string& name) {
    w->grab().save(QString(VM_TEST_BINARY_DIR) + "/walk_" + QString::fromStdString(name) + ".png");
  }

  // Each window at its first place, as a new user meets it.
  void walkOne(const std::string& name, const std::function<void()>& start, Faults& missing, int& walked) {
    WindowPos(LayoutReset);
    WindowPos2(LayoutReset);
    ListCol(LayoutReset);
    owner_ = nullptr;
    formOf_ = name;
    start();
    pump(20);
    rt::ui::Window* w = running(name);
    if (!w) {
      missing.push_back(name + "@" + std::to_string(points_));
      return;
    }
    ++walked;
    Faults first;
    checkLists(w->outerWidget(), frame_->mdiArea()->viewport()->width(), first);
    note(name, first);
    walkWindow(name, w);
    walkOpened(name, w);
    if (rt::ui::Window* still = running(name)) still->closeWindow();
    pump(20);
  }

  // The window as it stands and with each of its pages shown.
  void walkWindow(const std::string& name, rt::ui::Window* w) {
    QWidget* outer = w->outerWidget();
    const std::string shot = name + "_" + std::to_string(points_);
    walkPages(name, outer, shot);
    if (!QRect(QPoint(0, 0), frame_->mdiArea()->viewport()->size()).contains(outer->geometry()) &&
        w->subWindow())
      faults_.push_back(where(name) + " lies outside the client area");
  }

  void walkPages(const std::string& name, QWidget* top, const std::string& shot) {
    note(name, walk(top));
    picture(top, shot);
    int n = 0;
    for (const Pages& p : pagesOf(top)) {
      const int was = p.current();
      for (int i = 0; i < p.count(); ++i) {
        if (i == was) continue;
        p.show(i);
        pump(3);
        if (!p.widget->isVisibleTo(top)) break;
        note(name + " page " + std::to_string(i + 1), walk(top));
        picture(top, shot + "_p" + std::to_string(++n));
      }
      p.show(was);
      pump(3);
    }
  }

  // Everything the window opens: the forms of its lists' requests, and
  // what its openers open.
  void walkOpened(const std::string& name, rt::ui::Window* w) {
    for (rt::ui::ListView* list : w->findChildren<rt::ui::ListView*>())
      for (auto r : {rt::ui::ListRequest::Insert, rt::ui::ListRequest::Change}) {
        owner_ = w->outerWidget();
        formOf_ = name;
        rt::ui::postTo(list, static_cast<int>(r));
        pump(20);
      }
    for (const Opener& o : kOpeners)
      if (name == o.window) open(name, o);
  }

  // What the window opens: the window that comes (then closed again), or
  // the window itself changed; a form is walked by the dialog timer.
  void open(const std::string& name, const Opener& o) {
    rt::ui::Window* w = running(name);
    if (!w) return;
    owner_ = w->outerWidget();
    formOf_ = name;
    if (o.event) {
      rt::ui::postTo(w, o.event);
    } else if (QAbstractButton* b = findButton(w, o.button); b && b->isEnabled()) {
      b->click();
    } else {
      faults_.push_back(where(name) + " has no button " + o.button + " to press");
      return;
    }
    pump(20);
    if (!o.opens) return;
    rt::ui::Window* now = running(o.opens);
    if (!now) {
      faults_.push_back(where(name) + " did not open " + o.opens);
      return;
    }
    if (name != o.opens) {
      walkWindow(o.opens, now);
      walkOpened(o.opens, now);
      if (rt::ui::Window* still = running(o.opens)) still->closeWindow();
    } else {
      walkWindow(name + "_" + withoutAmpersand(o.button).toStdString(), now);
    }
    pump(20);
  }

  // A form lies inside the frame's client area, centred over the window
  // that opened it where the area leaves room for that.
  void walkDialog(QDialog* d) {
    ++formsWalked_;
    const std::string name = formOf_ + " form " + d->windowTitle().trimmed().toStdString();
    walkPages(name, d, formOf_ + "_" + std::to_string(points_) + "_" + d->objectName().toStdString());
    const QRect area = globalRect(frame_->mdiArea()->viewport());
    const QRect place = d->geometry();
    if (!area.contains(place) && place.width() <= area.width() && place.height() <= area.height())
      faults_.push_back(where(name) + " lies outside the client area");
    if (!owner_ || !owner_->isVisible()) return;
    QRect centred(QPoint(0, 0), place.size());
    centred.moveCenter(globalRect(owner_).center());
    if (area.contains(centred) && (place.center() - centred.center()).manhattanLength() > 2)
      faults_.push_back(where(name) + " is not centred over " + formOf_);
  }

  QFont font_;
  rt::ui::FrameWindow* frame_ = nullptr;
  QTimer dialogs_;
  bool inDialog_ = false;
  int points_ = 0;
  int formsWalked_ = 0;
  QPointer<QWidget> owner_;
  std::string formOf_;
  Faults faults_;
};

TEST_F(WindowWalk, EveryWindowOverAMailDatabaseHoldsItsControls) { walkAll("BrowseMsgNmbr"); }

TEST_F(WindowWalk, EveryWindowOverAForumDatabaseHoldsItsControls) {
  makeForumActive();
  addSection(31, 1, "General", 1, 0);
  addThread(41, 31, "Sourdough starters", 1, 0);
  walkAll("BrowseMail");
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnSections, FnThreads, FnMsgText, FnPerson, FnCodes, FnSIndex,
           FnWordList, FnMasIdx);
}

}  // namespace
