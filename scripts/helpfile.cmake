# Joins the help pages (PAGES, a list of .hlp files) into the help file OUT,
# one blank line between pages. Run with cmake -P.
list(SORT PAGES)
set(text "")
foreach(page IN LISTS PAGES)
  file(READ "${page}" part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE "${OUT}.part" "${text}")
file(RENAME "${OUT}.part" "${OUT}")
