// The help viewer: opens a named topic of the program's help file.
//
// The help file is a Windows-1252 text. A line "== name | title" starts a
// topic (without " | title" the title is made from the name); the lines up
// to the next topic are its text. Topic names compare without regard to
// case and to a leading "~". A topic with no text, or one the file does not
// hold, shows its title alone. The contents page is the topic "Contents"
// when the file holds one: each of its lines names a topic, shown as a
// link, or is a heading; without it the contents list every topic.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QTextBrowser;

namespace rt::ui {

struct HelpTopic {
  std::string name;   // as the file gives it
  std::string title;
  std::string text;   // may be empty
};

class HelpBook {
 public:
  // Replaces the topics with those of the file; false when it cannot be read.
  bool load(const std::string& path);
  void parse(const std::string& text);
  const std::vector<HelpTopic>& topics() const { return topics_; }
  // The topic of that name, or nullptr.
  const HelpTopic* find(const std::string& name) const;
  // The topics whose title or text holds `words` (without regard to case).
  std::vector<const HelpTopic*> search(const std::string& words) const;
  // The title of a topic name the file does not hold: "~Word_Index" -> "Word Index".
  static std::string titleFromName(const std::string& name);

 private:
  std::vector<HelpTopic> topics_;
};

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit HelpViewer(const HelpBook* book, QWidget* parent = nullptr);
  void showTopic(const std::string& name);
  void showContents();
  void showSearch(const std::string& words);
  // What the viewer shows now (for tests).
  QString title() const { return title_; }
  QString text() const;

 private:
  void showPage(const QString& title, const QString& html);

  const HelpBook* book_;
  QTextBrowser* browser_;
  QString title_;
};

// The help file of the program (registered at start).
void setHelpFile(const std::string& path);
HelpBook& helpBook();
// Opens the viewer (one for the program) at a topic, the contents, or a search.
void showHelp(const std::string& topic);
void showHelpContents();
void showHelpSearch(const std::string& words);
// F1 in a dialog (or any widget with its children) opens the topic.
void setHelpKey(QWidget* widget, const std::string& topic);
// The viewer, once it was opened; nullptr before.
HelpViewer* helpViewer();

}  // namespace rt::ui
