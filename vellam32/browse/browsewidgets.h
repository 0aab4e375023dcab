// Small pieces the message browse windows share: the configured fonts, a
// date typed in a locator field, and values stored into a position slot.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

namespace v32 {

// The font of a settings item, `fallback` when the item names none.
QFont configuredFontOr(uint8_t item, const char* fallback);
// A date typed in a date field, by the configured picture; 0 when it is none.
int32_t typedDate(const QString& typed);
// A size or position as a slot holds it.
int16_t slotValue(int v);

}  // namespace v32

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QWidget;

namespace rt::ui {
class ListView;
class Window;
}  // namespace rt::ui

namespace v32 {

class BrowseText;

// The tool windows a browse started: they hear of every change of its context.
struct BrowseToolState {
  bool classifyOpen = false;
  bool messageSetOpen = false;
};

// The events both browses answer alike: Classify and the message-set
// windows started and told, the copy of the current message, the question
// about a database marked for deletion (`closeRequest` when it is to go) and
// the deferred close after the find group. False for any other event.
bool handleBrowseToolEvent(rt::ui::Window& window, int number, uint32_t currentMessage,
                           BrowseToolState& tools, const std::function<void()>& closeRequest);
// After a store of the context: the tool windows started are told.
void tellBrowseTools(rt::ui::Window& window, const BrowseToolState& tools);

// A page of the field stack: the locator or filter entry of one tab with
// its tip and length, and a lookup button when `buttonTip` is given;
// `accepted` runs on Enter (false) and on the button (true).
QLineEdit* addBrowseField(QStackedWidget* stack, const char* tip, const char* buttonTip,
                          int length, const QFont& font, std::function<void(bool lookup)> accepted);

// The buttons along the bottom of a browse, right of its fields: bookmark,
// previous and next hit (hidden), previous and next page, the hit count
// (hidden) and Close, added to `row` in that order.
struct BrowseButtons {
  QPushButton* bookmark = nullptr;
  QPushButton* previousHit = nullptr;
  QPushButton* nextHit = nullptr;
  QPushButton* previousPage = nullptr;
  QPushButton* nextPage = nullptr;
  QLabel* hitCount = nullptr;
  QPushButton* close = nullptr;
};
// The page and hit buttons step `text()` as shown in `textControl` and give
// the focus back to `list`; the bookmark and Close buttons run their own.
BrowseButtons addBrowseButtons(QHBoxLayout* row, const QString& closeCaption,
                               QPlainTextEdit* textControl, std::function<BrowseText&()> text,
                               QWidget* list, std::function<void()> bookmark,
                               std::function<void()> close);

// The controls a standard search disables while it scans; when it is done
// the hit buttons stay as they were.
void enableBrowseControls(std::initializer_list<QWidget*> controls, QPushButton* previousHit,
                          QPushButton* nextHit, bool on, bool hitButtons);

// The window position, the column widths and the five splitter values
// (list height, bar, text height, text area top and height: the text area
// starts `textTop` below the list's top edge plus its height, and is
// `textExtra` higher than the text), skipped while iconized; and the
// splitter set from its stored values.
void storeBrowsePlacement(rt::ui::Window& window, int positionSlot, rt::ui::ListView* view,
                          int listSlot, QSplitter* splitter, int splitterSlot, int textTop,
                          int textExtra);
void applyBrowseSplitter(QSplitter* splitter, const QFont& font, int splitterSlot, int minList,
                         int minText, int textAbove);
// The browse's place when it opens: a stored place fitted to the frame's
// client area; without one, the whole client area (or the slot's size,
// where that is larger).
void placeBrowse(rt::ui::Window& window, int positionSlot);
// Without stored splitter values the list shows at least `rows` rows (the
// window grows when the text would not keep its minimum height below them).
void showListRows(rt::ui::Window& window, rt::ui::ListView* view, QSplitter* splitter,
                  int splitterSlot, int rows);

}  // namespace v32
