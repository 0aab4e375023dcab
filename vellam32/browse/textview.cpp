/*
 * Shows a page of a BrowseText in the text control and hands the user's caret back to it.
 * showBrowseText goes from the model to the controls; stepBrowseHit first stores the control's
 * selection in the model, then steps and shows the result. Both convert positions, because the
 * model counts from 1 with CR and LF as two characters, while the control counts from 0 and has
 * one position for the pair.
 */
#include "vellam32/browse/textview.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>
#include <string>

#include "runtime/text/cp1252.h"
#include "vellam32/browse/browsetext.h"

namespace v32 {
namespace {

bool lineBreakAt(const std::string& page, int i) {
  return i + 1 < static_cast<int>(page.size()) && page[static_cast<size_t>(i)] == '\r' &&
         page[static_cast<size_t>(i) + 1] == '\n';
}

// The control's position of a 0-based index into the page.
int documentPosition(const std::string& page, int index) {
  // Each whole CR LF before the index takes one off: in "ab", CR LF, "cd" the c has index 4 and
  // position 3.
  int position = index;
  for (int i = 0; i + 1 < index; ++i)
    if (lineBreakAt(page, i)) --position;
  return position;
}

// The 0-based index into the page of a position of the control.
int pageIndex(const std::string& page, int position) {
  int index = 0;
  for (int p = 0; p < position && index < static_cast<int>(page.size()); ++p)
    index += lineBreakAt(page, index) ? 2 : 1;
  return index;
}

}  // namespace

void keepSelectionVisible(QPlainTextEdit* text) {
  QPalette palette = text->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  text->setPalette(palette);
}

void showBrowseText(const TextControls& c, const BrowseText& t) {
  const QString shown = rt::toQt(t.page());
  if (c.text->toPlainText() != shown) c.text->setPlainText(shown);
  const bool paged = t.pageCount() > 1;
  c.previousPage->setVisible(paged);
  c.nextPage->setVisible(paged);
  c.previousPage->setEnabled(t.currentPage() > 1);
  c.nextPage->setEnabled(t.currentPage() < t.pageCount());
  const bool hits = !t.hits().empty();
  c.previousHit->setVisible(hits);
  c.nextHit->setVisible(hits);
  c.hitCount->setVisible(hits);
  if (!hits) return;
  c.previousHit->setEnabled(t.previousHitEnabled());
  c.nextHit->setEnabled(t.nextHitEnabled());
  c.hitCount->setText(QString::number(t.hits().size()));
  // A hit from 5 to 6 becomes start 4 and end 6: the 1-based last character is also the 0-based
  // end behind it.
  const int start = std::max(t.selectionStart() - 1, 0);
  const int end = std::max(t.selectionEnd(), start);
  QTextCursor cursor = c.text->textCursor();
  cursor.setPosition(documentPosition(t.page(), start));
  cursor.setPosition(documentPosition(t.page(), end), QTextCursor::KeepAnchor);
  c.text->setTextCursor(cursor);
}

void stepBrowseHit(const TextControls& c, BrowseText& t, bool next) {
  const QTextCursor cursor = c.text->textCursor();
  // A bare caret gives an end one below the start: at position 0 the selection is 1 to 0.
  t.setSelection(pageIndex(t.page(), cursor.selectionStart()) + 1,
                 pageIndex(t.page(), cursor.selectionEnd()));
  if (next)
    t.nextHit();
  else
    t.previousHit();
  showBrowseText(c, t);
}

}  // namespace v32
