// The text control of a message browse and the buttons around it: the page
// of a BrowseText shown with its selected hit, the paging and hit buttons
// and the hit count shown or hidden, and the caret the user left in the
// text handed back before a hit step. The control holds a CR LF as one
// line break, so positions are converted both ways.
#pragma once

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace v32 {

class BrowseText;

struct TextControls {
  QPlainTextEdit* text = nullptr;
  QPushButton* previousPage = nullptr;
  QPushButton* nextPage = nullptr;
  QPushButton* previousHit = nullptr;
  QPushButton* nextHit = nullptr;
  QLabel* hitCount = nullptr;
};

// Keeps the selection visible while the control has no focus.
void keepSelectionVisible(QPlainTextEdit* text);
void showBrowseText(const TextControls& controls, const BrowseText& text);
// Next (or Previous) hit from the caret or selection in the control.
void stepBrowseHit(const TextControls& controls, BrowseText& text, bool next);

}  // namespace v32
