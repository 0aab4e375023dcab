// Every window the program registers, opened offscreen at two font sizes
// over a mail and over a forum database: no control lies outside its parent
// and none is smaller than its contents need (an entry field lower than
// its font, a button or label narrower than its text). Each window's
// picture is kept in the build directory (walk_<name>_<points>.png).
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
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <map>
#include <string>
#include <vector>

#include "runtime/ui/framewindow.h"
#include "runtime/ui/procedure.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/store/entrypoints.h"

namespace {

using frametest::pump;

// The factories as the program registered them when it loaded, taken
// before any test replaces them with probes.
const frametest::OwnWindows& registered() { return frametest::OwnWindows::get(); }

class KeepRegistrations : public ::testing::Environment {
 public:
  void SetUp() override { registered(); }
};

[[maybe_unused]] const auto* const kKeep = ::testing::AddGlobalTestEnvironment(new KeepRegistrations);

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

// What the control needs at least: its height for every field, also its
// width for a control that shows a caption.
void checkSize(const QWidget* w, std::vector<std::string>& faults) {
  const QSize need = w->minimumSizeHint();
  const QSize has = w->size();
  const bool caption = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w) ||
                       (qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->wordWrap() &&
                        !static_cast<const QLabel*>(w)->text().isEmpty());
  const bool field = caption || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                     qobject_cast<const QAbstractSpinBox*>(w);
  if (!field || !need.isValid()) return;
  if (has.height() < need.height())
    faults.push_back(describe(w) + " is " + std::to_string(has.height()) + " px high of " +
                     std::to_string(need.height()));
  if (caption && has.width() < need.width())
    faults.push_back(describe(w) + " is " + std::to_string(has.width()) + " px wide of " +
                     std::to_string(need.width()));
}

std::vector<std::string> walk(QWidget* top) {
  std::vector<std::string> faults;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(top) || w->isWindow() || insideComposite(w, top)) continue;
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w)) continue;
    const QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
      faults.push_back(describe(w) + " lies outside its parent " + describe(parent));
    checkSize(w, faults);
  }
  return faults;
}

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
    // A dialog a window opens on its own is closed again, so the walk goes on.
    QObject::connect(&dialogs_, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened_.push_back(d->windowTitle().toStdString());
        d->reject();
      }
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

  // Opens each window at each size and walks it; the browse of `skip` is
  // left out (it opens over a database of its own kind only).
  void walkAll(const std::string& skip) {
    std::vector<std::string> faults, missing;
    int walked = 0;
    for (int points : {8, 14}) {
      QFont f = font_;
      f.setPointSize(points);
      QApplication::setFont(f);
      for (const auto& [name, factory] : registered().program)
        if (name != skip) walkOne(name, [&] { v32::startProgramWindow(name, 50000); }, points, faults, missing, walked);
      for (const auto& [code, name] : frametest::libraryWindows())
        if (registered().library.count(code))
          walkOne(name, [code = code] { SemaFore(code); }, points, faults, missing, walked);
    }
    std::string all;
    for (const std::string& s : faults) all += "\n  " + s;
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_GT(walked, 0);
    std::string notOpen;
    for (const std::string& s : missing) notOpen += " " + s;
    if (!notOpen.empty()) std::printf("windows that did not stay open:%s\n", notOpen.c_str());
  }

  void walkOne(const std::string& name, const std::function<void()>& start, int points,
               std::vector<std::string>& faults, std::vector<std::string>& missing, int& walked) {
    start();
    pump(20);
    const int id = rt::ui::TmGetId("", "", name);
    auto* w = id ? dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(id)) : nullptr;
    if (!w || w->closing()) {
      missing.push_back(name + "@" + std::to_string(points));
      return;
    }
    ++walked;
    QWidget* outer = w->outerWidget();
    for (const std::string& s : walk(outer))
      faults.push_back(name + " at " + std::to_string(points) + " pt: " + s);
    if (!QRect(QPoint(0, 0), frame_->mdiArea()->viewport()->size()).contains(outer->geometry()) &&
        w->subWindow())
      faults.push_back(name + " at " + std::to_string(points) + " pt lies outside the client area");
    outer->grab().save(QString(VM_TEST_BINARY_DIR) + "/walk_" + QString::fromStdString(name) + "_" +
                       QString::number(points) + ".png");
    w->closeWindow();
    pump(20);
  }

  QFont font_;
  rt::ui::FrameWindow* frame_ = nullptr;
  QTimer dialogs_;
  std::vector<std::string> opened_;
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
