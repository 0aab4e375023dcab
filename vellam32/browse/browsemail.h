// The mail browse window (BrowseMail): the browse window over MailBrowse,
// with the eight tabs of the mail kind and its Search tab shown only while
// it holds a result.
#pragma once

#include "vellam32/browse/browsewindow.h"
#include "vellam32/browse/mailbrowse.h"

namespace v32 {

class BrowseMailWindow : public BrowseWindow {
 public:
  BrowseMailWindow();

  MailBrowse& logic() { return static_cast<MailBrowse&>(*browse()); }
};

}  // namespace v32
