#include "vmfil32/import/readers.h"

#include "runtime/text/str.h"
#include "vmfil32/import/browser_mail.h"
#include "vmfil32/import/capture_headers.h"
#include "vmfil32/import/capture_text.h"
#include "vmfil32/import/cim_cabinet.h"
#include "vmfil32/import/cs3_cabinet.h"
#include "vmfil32/import/eudora.h"
#include "vmfil32/import/goldencompass.h"
#include "vmfil32/import/gravity.h"
#include "vmfil32/import/navcis_save.h"
#include "vmfil32/import/news_store.h"
#include "vmfil32/import/news_text.h"
#include "vmfil32/import/pegasus.h"
#include "vmfil32/import/table_readers.h"
#include "vmfil32/import/unix_mbox.h"

namespace vm::import {

std::unique_ptr<SourceReader> readerFor(std::string_view typeName) {
  typeName = rt::clipped(typeName);
  if (captureType(typeName) != CaptureType::None) return makeCaptureTextReader();
  if (typeName == "GoldenCompass") return makeGoldenCompassReader();
  if (typeName == "NavCIS Save format") return makeNavCisSaveReader();
  if (typeName == "Unix Mail" || typeName == "Becky Mail" || typeName == "Agent Mail") return makeUnixMboxReader();
  if (browserMailType(typeName)) return makeBrowserMailReader();
  if (typeName == "Pegasus") return makePegasusReader();
  if (typeName == "Eudora") return makeEudoraReader();
  if (auto table = makeTableReader(typeName)) return table;
  if (typeName == "WinCIM" || typeName == "DOSCIM" || typeName == "CSNav") return makeCimCabinetReader();
  if (typeName == "CompuServe 3.x") return makeCs3CabinetReader();
  if (typeName == "VirtualAccess" || typeName == "Agent News" || typeName == "Unix News") return makeNewsTextReader();
  if (typeName == "IE News" || typeName == "Outlook Express News" || typeName == "Netscape News")
    return makeNewsStoreReader();
  if (typeName == "Gravity") return makeGravityReader();
  return nullptr;
}

ReaderFactory sourceReaders() { return readerFor; }

}  // namespace vm::import
