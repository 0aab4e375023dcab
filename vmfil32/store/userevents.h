// The program's own numbered events, one table for the whole system: the
// library's windows and the program's windows post them to each other.
//
// Events carry no data beyond their number and a control number; whatever
// else the receiver needs it reads from the globals, the browse context or
// the record files, which the poster writes before it posts. The runtime's
// events (Accepted, CloseWindow, EvBringToFront 546, EvRefocus 1024, ...)
// are in runtime/ui/event.h.
#pragma once

enum UserEvent : int {
  // A window to its own list control (the list engine's requests).
  EvListInsert = 1026,
  EvListChange = 1027,
  EvListDelete = 1028,
  EvListRefill = 1031,           // a messages browse: refill the list page

  EvDeferredAction = 1280,       // a window to itself: do the deferred or closing work now

  // To the main frame.
  EvToolbarOff = 1288,           // disable the toolbar buttons except Exit
  EvMenusOn = 1289,              // enable every menu item and toolbar button
  EvDatabaseSelected = 1298,     // ChangeForum, AutoIndex closed: show the active database
  EvReopenDatabase = 1299,       // a tool closed: open the default database again
  EvDeleteDatabase = 1318,       // remove the active database once its windows are gone
  EvRemoveDatabase = 1319,       // the frame's own step of the removal
  EvRecount = 1330,              // counts changed (also to BrowseMail)
  EvDatabasesChanged = 1331,     // the database list or the settings changed
  EvMessagesPresent = 1345,      // the messages browse holds messages
  EvMessagesAbsent = 1346,       // the messages browse is empty
  EvRunDueTask = 1369,           // the scheduler found a due task
  EvTaskImport = 1377,           // a scheduled run's import step (also the start-up wizard's end)
  EvTaskPurge = 1378,            // the next step of a scheduled run: purge,
  EvTaskIndex = 1380,            //   word index,
  EvTaskCount = 1381,            //   count,
  EvTaskDuplicates = 1382,       //   duplicate merging
  EvOpenBatches = 1384,          // the task form: show the import procedures
  EvNextTaskStep = 1385,         // the task engine: run the next import procedure
  EvImportsDone = 1392,          // the import procedures of a run are done
  EvTaskAborted = 1393,          // a scheduled step ended unfinished
  EvTasksDone = 1394,            // the scheduled run is over
  EvStartUpWizard = 1396,        // a first run with no database: the start-up wizard

  // Between other windows.
  EvSearchBusy = 1300,           // search window -> browse: scanning, controls off
  EvSearchHitSubject = 1301,     //   found in a subject
  EvSearchHitText = 1302,        //   found in a text
  EvSearchDone = 1303,           //   the scan ended
  EvWorkerDone = 1313,           // worker -> starter: ended early, show yourself again
  EvSearchClosed = 1314,         // search window -> browse: gone
  EvShowThread = 1315,           // open or follow the thread tree
  EvTreeClosed = 1316,           // thread tree -> browse: gone
  EvTreeGoto = 1317,             // thread tree -> browse: go to FoundMsgId
  EvTellTree = 1321,             // a forum browse to itself: the thread tree follows the message
  EvBrowseRefresh = 1328,        // make the browse active, focus its list
  EvCopyMessage = 1332,          // copy the current message to the clipboard
  EvSplitterDropped = 1347,      // a browse to itself: adapt the page size
  EvFilterPrevious = 1362,       // step the person filter back
  EvFilterNext = 1363,           //   and forward
  EvOpenFind = 1364,             // bring the standard search forward or start it
  EvAttachTopics = 1365,         // start or follow the attach-topics window
  EvClassifyClosed = 1366,       // the attach-topics window is gone / close it
  EvTopicsChanged = 1367,        // topics or their attachments changed
  EvRestoreContext = 1368,       // restore the view from the browse context
  EvProfessionalSearch = 1395,   // run the professional search
  EvPersonsChanged = 1351,       // persons merged: the persons browse counts them again
  EvContextChanged = 1397,       // browse -> message-set windows: the context changed
  EvMessageSetClosed = 1398,     // message-set window -> browse: gone
  EvNotifyMessageSets = 1399,    // a browse to itself: tell the message-set windows
  EvExportSet = 1400,            // start the message-set window as ExportProc,
  EvPrintSet = 1401,             //   PrintProc,
  EvClassifySet = 1408,          //   ClassifyProc,
  EvStatusSet = 1409,            //   StatusProc
  EvStatusRecoded = 1410,        // message-set window -> browse: statuses changed
};
