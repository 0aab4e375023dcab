/*
 * Supplies the parts the message browses have in common: fields and buttons, the answers to tool
 * events, and the storing and restoring of their layout. Button clicks step the BrowseText and
 * then redraw it through the shared text controls. Tool events travel through the browse's own
 * window, where handleBrowseToolEvent() starts tools, keeps their open flags and passes changes
 * on. Layout is stored in dialog units and turned back into pixels with the font in use.
 */
#include "vellam32/browse/browsewidgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <string>

#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "vellam32/browse/browsetext.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/messageset.h"
#include "vellam32/browse/textview.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"

namespace v32 {

// Only the name falls back; the size stays as Konfig() delivered it.
QFont configuredFontOr(uint8_t item, const char* fallback) {
  int32_t size = 0;
  std::string name;
  Konfig(KonfigGet2, item, size, name);
  if (rt::clip(name).empty()) name = fallback;
  return rt::ui::toQFont(rt::clip(name), size);
}

// The configured picture is tried first because the same digits can be two dates: "03-04-2024" is
// 4 March under mm-dd-yyyy and 3 April under dd-mm-yyyy. The system's short format and then ISO
// are tried only while no valid date was found.
int32_t typedDate(const QString& typed) {
  std::string description, picture;
  SetDate(description, picture);
  QDate d;
  if (picture == "mm-dd-yyyy") d = QDate::fromString(typed.trimmed(), "MM-dd-yyyy");
  if (picture == "dd-mm-yyyy") d = QDate::fromString(typed.trimmed(), "dd-MM-yyyy");
  if (picture == "yyyy-mm-dd") d = QDate::fromString(typed.trimmed(), "yyyy-MM-dd");
  if (!d.isValid()) d = QLocale::system().toDate(typed.trimmed(), QLocale::ShortFormat);
  if (!d.isValid()) d = QDate::fromString(typed.trimmed(), Qt::ISODate);
  return d.isValid() ? rt::dayNumber(d.year(), d.month(), d.day()) : 0;
}

// Keeps the value between -1 and 1999, so 2500 becomes 1999 and -40 becomes -1, which also makes
// the narrowing to 16 bits lossless.
int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 1999)); }

namespace {

// The request is set before the window starts, and only when none runs under that name. A running
// window is just brought to the front and GlobalRequest stays as it was.
bool startMessageSet(int32_t request, const char* name) {
  if (rt::ui::TmGetId("", "", name) == 0) GlobalRequest = request;
  return startBrowseTool("MessageSetWindow", name, 30000);
}

}  // namespace

bool handleBrowseToolEvent(rt::ui::Window& window, int number, uint32_t currentMessage,
                           BrowseToolState& tools, const std::function<void()>& closeRequest) {
  switch (number) {
    case EvAttachTopics:
      // Passing the event as `forward` makes a running Classify window receive EvAttachTopics
      // instead of EvBringToFront. The flag becomes false when nothing runs and no factory is
      // registered.
      tools.classifyOpen = startBrowseTool("Classify", "Classify", 50000, EvAttachTopics);
      return true;
    case EvClassifyClosed: tools.classifyOpen = false; return true;
    case EvTopicsChanged:
      if (rt::ui::TmGetId(rt::ui::FindGroup, "", "Classify"))
        rt::ui::postEvent(EvAttachTopics, 0, "Classify");
      return true;
    case EvCopyMessage:
      CopyMsg(0, ScopeClipboard, PhaseOpen, currentMessage, std::nullopt, std::nullopt,
              std::nullopt, std::string(), std::string());
      return true;
    case EvExportSet:
    case EvPrintSet:
    case EvClassifySet:
    case EvStatusSet: {
      const SetRequest* r = setRequestOfEvent(number);
      // One flag covers every message-set window, so a failed start leaves it unchanged and does
      // not clear it on behalf of a window that is already open.
      if (startMessageSet(r->request, r->name)) tools.messageSetOpen = true;
      return true;
    }
    case EvMessageSetClosed: tools.messageSetOpen = false; return true;
    case EvNotifyMessageSets:
      for (const SetRequest& r : setRequests())
        if (rt::ui::TmGetId(rt::ui::FindGroup, "", r.name)) rt::ui::postEvent(EvContextChanged, 0, r.name);
      return true;
    case EvDeleteDatabase: {
      const int answer = rt::ui::message(
          "Do you really want to delete all messages in this database? If you do, the entire "
          "database directory will be removed.",
          " Database marked for deletion!", rt::ui::Icon::Information,
          rt::ui::ButtonOk | rt::ui::ButtonCancel);
      // The browse deletes nothing here: OK passes the event to the frame and asks the browse to
      // close. Cancel does neither, yet the event still counts as handled.
      if (answer == rt::ui::ButtonOk) {
        rt::ui::postToFrame(EvDeleteDatabase);
        closeRequest();
      }
      return true;
    }
    // May take several rounds: while closeGroup() returns true the event is posted again to this
    // window, and the browse closes in the first round where it returns false.
    case EvDeferredAction:
      // The windows that work on this browse's messages go first.
      if (rt::ui::closeGroup(rt::ui::FindGroup))
        rt::ui::repostLater(EvDeferredAction, 0, window.windowId());
      else
        window.closeWindow();
      return true;
    default: return false;
  }
}

// Each call appends one page, so the order of calls fixes the page indexes in the stack. The
// layout and the stack take over the widgets, and the returned edit belongs to its page.
QLineEdit* addBrowseField(QStackedWidget* stack, const char* tip, const char* buttonTip,
                          int length, const QFont& font, std::function<void(bool lookup)> accepted) {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit;
  edit->setMaxLength(length);
  edit->setFont(font);
  if (tip) edit->setToolTip(QString::fromLatin1(tip));
  h->addWidget(edit);
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [accepted] { accepted(false); });
  if (buttonTip) {
    auto* lookup = new QPushButton(QStringLiteral("..."));
    lookup->setToolTip(QString::fromLatin1(buttonTip));
    // Narrow, yet as wide as its caption needs in the font it has.
    const QStyle* style = lookup->style();
    // The style's margin and frame width count once for each side. With a margin of 4 and a frame
    // of 2 that is 12 pixels, so a caption 9 wide gives 21 and is raised to 28, while one 24 wide
    // gives 36.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, lookup) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, lookup));
    lookup->setFixedWidth(std::max(28, lookup->fontMetrics().horizontalAdvance(lookup->text()) + margins));
    h->addWidget(lookup);
    QObject::connect(lookup, &QPushButton::clicked, lookup, [accepted] { accepted(true); });
  }
  stack->addWidget(page);
  return edit;
}

BrowseButtons addBrowseButtons(QHBoxLayout* row, const QString& closeCaption,
                               QPlainTextEdit* textControl, std::function<BrowseText&()> text,
                               QWidget* list, std::function<void()> bookmark,
                               std::function<void()> close) {
  BrowseButtons b;
  b.bookmark = new QPushButton(QStringLiteral("Set BookMark"));
  b.bookmark->setToolTip(QStringLiteral("Set BookMark"));
  b.previousHit = new QPushButton(QStringLiteral("<"));
  b.previousHit->setToolTip(QStringLiteral("Locate previous search hit instance"));
  b.nextHit = new QPushButton(QStringLiteral(">"));
  b.nextHit->setToolTip(QStringLiteral("Locate next search hit instance"));
  // Hidden explicitly before joining the row, these buttons stay hidden when the window is shown,
  // until something shows them.
  b.previousHit->hide();
  b.nextHit->hide();
  b.previousPage = new QPushButton(QStringLiteral("<<"));
  b.previousPage->setToolTip(QStringLiteral("Previous page"));
  b.nextPage = new QPushButton(QStringLiteral(">>"));
  b.nextPage->setToolTip(QStringLiteral("Next page"));
  b.hitCount = new QLabel;
  b.hitCount->hide();
  b.close = new QPushButton(closeCaption);
  // The casts give the braced list a single element type, and its order is the order in the row.
  for (QWidget* w : {static_cast<QWidget*>(b.bookmark), static_cast<QWidget*>(b.previousHit),
                     static_cast<QWidget*>(b.nextHit), static_cast<QWidget*>(b.previousPage),
                     static_cast<QWidget*>(b.nextPage), static_cast<QWidget*>(b.hitCount),
                     static_cast<QWidget*>(b.close)})
    row->addWidget(w);
  // The lambdas below copy these pointers, so they may outlive this call. `text` is called afresh
  // on each click, so the click works on whatever BrowseText it returns then.
  const TextControls controls{textControl, b.previousPage, b.nextPage, b.previousHit, b.nextHit, b.hitCount};
  auto page = [controls, text, list](bool next) {
    if (next)
      text().nextPage();
    else
      text().previousPage();
    showBrowseText(controls, text());
    list->setFocus();
  };
  auto hit = [controls, text, list](bool next) {
    stepBrowseHit(controls, text(), next);
    list->setFocus();
  };
  QObject::connect(b.bookmark, &QPushButton::clicked, b.bookmark, std::move(bookmark));
  QObject::connect(b.previousPage, &QPushButton::clicked, b.previousPage, [page] { page(false); });
  QObject::connect(b.nextPage, &QPushButton::clicked, b.nextPage, [page] { page(true); });
  QObject::connect(b.previousHit, &QPushButton::clicked, b.previousHit, [hit] { hit(false); });
  QObject::connect(b.nextHit, &QPushButton::clicked, b.nextHit, [hit] { hit(true); });
  QObject::connect(b.close, &QPushButton::clicked, b.close, std::move(close));
  return b;
}

// The events go to the browse itself, whose handleBrowseToolEvent() passes them on to the tools
// that are running.
void tellBrowseTools(rt::ui::Window& window, const BrowseToolState& tools) {
  if (tools.classifyOpen) rt::ui::postTo(&window, EvTopicsChanged);
  if (tools.messageSetOpen) rt::ui::postTo(&window, EvNotifyMessageSets);
}

// The hit buttons are touched only when `hitButtons` is true; otherwise their pointers are not
// used.
void enableBrowseControls(std::initializer_list<QWidget*> controls, QPushButton* previousHit,
                          QPushButton* nextHit, bool on, bool hitButtons) {
  for (QWidget* w : controls) w->setEnabled(on);
  if (hitButtons) {
    previousHit->setEnabled(on);
    nextHit->setEnabled(on);
  }
}

// Position and column widths are stored first, so they are kept even when the splitter does not
// have exactly two panes and its values are skipped.
void storeBrowsePlacement(rt::ui::Window& window, int positionSlot, rt::ui::ListView* view,
                          int listSlot, QSplitter* splitter, int splitterSlot, int textTop,
                          int textExtra) {
  if (window.isIconized()) return;
  const QRect du = window.geometryDu();
  WinSlot place{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()), slotValue(du.height())};
  WindowPos(LayoutStore, static_cast<uint8_t>(positionSlot), &place);
  view->storeColumnWidths(vm::listColumns(), listSlot);
  const rt::ui::DialogUnits units(window.font());
  const QList<int> sizes = splitter->sizes();
  if (sizes.size() != 2) return;
  // Splitter sizes are pixels; dialog units follow the font, so the stored heights still fit after
  // a font change.
  const int list = units.fromPixelsY(sizes[0]), text = units.fromPixelsY(sizes[1]);
  ListSlot s;
  // With a list of 120, a text of 200, textTop 24 and textExtra 6, the slot gets 120, 140, 200,
  // 144 and 206.
  s.WIDTH[0] = slotValue(list);
  s.WIDTH[1] = slotValue(list + 20);
  s.WIDTH[2] = slotValue(text);
  s.WIDTH[3] = slotValue(list + textTop);
  s.WIDTH[4] = slotValue(text + textExtra);
  ListCol(LayoutStore, nullptr, static_cast<uint8_t>(splitterSlot), 5, &s);
}

// Of the five stored values only the list height and the text height are read back. When neither
// is positive the splitter is left alone; when one is, the other is raised to its minimum. Stored
// 0 and 200 with minList 50, minText 40 and textAbove 10 ask for 50 and 210 units. QSplitter fits
// these to its real height, so their ratio is what counts.
void applyBrowseSplitter(QSplitter* splitter, const QFont& font, int splitterSlot, int minList,
                         int minText, int textAbove) {
  ListSlot s;
  ListCol(LayoutGet, nullptr, static_cast<uint8_t>(splitterSlot), 5, &s);
  if (s.WIDTH[0] <= 0 && s.WIDTH[2] <= 0) return;
  const int list = std::max<int>(s.WIDTH[0], minList);
  const int text = std::max<int>(s.WIDTH[2], minText);
  const rt::ui::DialogUnits units(font);
  splitter->setSizes({units.toPixelsY(list), units.toPixelsY(text + textAbove)});
}

namespace {

// A minimum set on the widget and the one its content asks for can differ; the larger one holds.
int minimumHeight(const QWidget* w) { return std::max(w->minimumHeight(), w->minimumSizeHint().height()); }

// Gives the list at least `list` pixels, growing the window where the text
// would drop below its minimum height.
void showListHeight(rt::ui::Window& window, QSplitter* splitter, int list) {
  QList<int> sizes = splitter->sizes();
  if (sizes.size() != 2 || sizes[0] >= list) return;
  // With panes of 100 and 200, a wanted list of 180 and a text minimum of 150, 30 pixels are
  // missing and the window grows by that. With panes of 100 and 300 nothing is missing and only
  // the divider moves.
  const int missing = list + minimumHeight(splitter->widget(1)) - (sizes[0] + sizes[1]);
  if (missing > 0) {
    QRect place = window.outerWidget()->geometry();
    place.setHeight(place.height() + missing);
    window.setFittedGeometry(place);
    // Read again because the window may not have grown by the full amount.
    sizes = splitter->sizes();
  }
  const int total = sizes[0] + sizes[1];
  // The text's minimum comes first: if the total is still too small, the list gets less than asked
  // for.
  const int text = std::max(total - list, minimumHeight(splitter->widget(1)));
  splitter->setSizes({total - text, text});
}

// Keeps a browse that opened without a place of its own filling the
// frame's client area while the frame is still taking its size (a window
// system maximizes a frame some time after it is shown), until the user
// gives the browse another place.
class AreaFiller : public QObject {
 public:
  // The window is the QObject parent and deletes the filler with itself. Without an MDI viewport
  // to watch, the browse is filled just this once.
  AreaFiller(rt::ui::Window& window, QSize declared)
      : QObject(&window), window_(window), declared_(declared) {
    fill();
    if (QWidget* viewport = areaViewport()) viewport->installEventFilter(this);
  }

 protected:
  // If the browse still has the geometry last given to it, it follows the viewport's new size; any
  // other geometry ends the filling for good. Deletion is deferred because the object is still
  // inside its own filter call, and false lets the viewport handle the resize as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Resize) return false;
    if (window_.outerWidget()->geometry() == filled_) {
      fill();
    } else {
      deleteLater();  // the user has placed the browse
    }
    return false;
  }

 private:
  QWidget* areaViewport() const {
    QMdiSubWindow* sub = window_.subWindow();
    return sub && sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
  }
  void fill() {
    const QRect area = window_.placeArea();
    // Width and height are compared separately: a declared 600 by 400 in an area of 500 by 700
    // gives 600 by 700.
    window_.setFittedGeometry(QRect(area.topLeft(), declared_.expandedTo(area.size())));
    // Read back rather than copied from the request, so an adjustment made while fitting is not
    // taken for a move by the user.
    filled_ = window_.outerWidget()->geometry();
  }

  rt::ui::Window& window_;
  QSize declared_;
  QRect filled_;
};

}  // namespace

// A stored place, or a window that is no MDI child, takes the slot's values, provided width and
// height are positive. A built-in slot in an MDI child goes to an AreaFiller, with the slot's size
// as its lower limit.
void placeBrowse(rt::ui::Window& window, int positionSlot) {
  const auto slot = static_cast<uint8_t>(positionSlot);
  WinSlot s;
  WindowPos(LayoutGet, slot, &s);
  const QRect du(s.X, s.Y, s.W, s.H);
  // A browse fills the client area at its first place, or takes the user's,
  // and is never widened for its list's columns.
  window.setBuiltInPlace(false);
  if (!vm::windowSlotIsBuiltIn(1, slot) || !window.subWindow()) {
    if (s.W > 0 && s.H > 0) window.setGeometryDu(du);
  } else {
    const QSize declared = rt::ui::DialogUnits(window.font()).toPixels(du.size());
    new AreaFiller(window, declared);
  }
}

// Stored splitter values win, and then nothing changes here. Otherwise the list can only grow,
// since showListHeight() returns at once when it is already high enough.
void showListRows(rt::ui::Window& window, rt::ui::ListView* view, QSplitter* splitter,
                  int splitterSlot, int rows) {
  if (vm::listSlotIsBuiltIn(static_cast<uint8_t>(splitterSlot)))
    showListHeight(window, splitter, view->heightForRows(rows));
}

}  // namespace v32
