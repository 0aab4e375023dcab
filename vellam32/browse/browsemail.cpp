/*
 * Makes the mail browse available by registering a factory under "BrowseMail" during static
 * initialisation; the constructor sets help topic and title before start() receives a MailBrowse
 * built on the list's engine.
 */
#include "vellam32/browse/browsemail.h"

#include "runtime/ui/listview.h"
#include "vellam32/frame/programwindows.h"

namespace v32 {
namespace {

const bool browseMailRegistered =
    registerProgramWindow("BrowseMail", [] { return new BrowseMailWindow; });

}  // namespace

BrowseMailWindow::BrowseMailWindow() : BrowseWindow(kMailBrowse) {
  (void)browseMailRegistered;
  setHelpTopic("~Browsing_Mail_Messages");
  setWindowTitle(QStringLiteral("Mail Messages []"));
  start(std::make_unique<MailBrowse>(listView()->engine()));
}

}  // namespace v32
