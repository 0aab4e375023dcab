/*
 * Holds the explanatory texts of the program's wizards, its task and import procedure pages and
 * its settings pages, and hands them out by number. The texts sit in one constant table that is
 * searched from the top on each request; a hit is returned as a string of its own, and a number
 * without an entry gives an empty string. Nothing is loaded or changed at run time, so calls need
 * no order or preparation. Wording that describes program behaviour is repeated across entries, so
 * a change in that behaviour can touch several of them.
 */
#include "vmfil32/store/menu_texts.h"

namespace {

// One table entry. The number is stored with the text because it is not the entry's position: 7,
// 14, 39 and 40 have no entry, so text 8 stands at index 7 and text 41 at index 37. Entries can
// therefore be inserted or moved without changing what a caller gets, as long as each keeps its
// number. Several texts come in pairs, one for a single import and one for a stored procedure: 3
// and 22 on how files are selected, 4 and 23 on picking files, 5 and 25 on one directory, 26 and
// 27 on a directory tree, 6 and 24 on reimport. Edit both when the behaviour they describe
// changes.
struct MenuText {
  // The key that GetMenuText compares, from 0 to 255; a larger constant in the table does not
  // compile, since braces refuse the narrowing. Zero is an ordinary number here, the welcome page
  // of the Import Wizard, and not a mark for "no text". Numbers must stay unique: the search stops
  // at the first match, so a second entry with the same number would never be shown.
  uint8_t number;
  // Points to a string literal, which lives as long as the program and is never freed. It must not
  // be null, because GetMenuText builds a std::string from it, and a zero byte inside the text
  // would end it there. The compiler joins the adjacent pieces of a literal with nothing between
  // them, so the blank at a break has to stand at the end of one piece or the start of the next:
  // "pushing" followed by " the Next button!" keeps its space, and without it the two words would
  // run together. A comma belongs only after the last piece of an entry.
  const char* text;
};

// Paragraphs are separated by an empty line ("\r\n\r\n").
const MenuText kTexts[] = {
    {0,
     "Welcome to the Import Wizard! The wizard brings messages from the files of other mail, "
     "forum and newsgroup programs into your Vellamor databases. It reads the capture files "
     "and filing cabinets of forum readers, the mailboxes of mail programs and the article "
     "files of news readers. Every message is stored in a database of its own kind: mail in a "
     "mail database, forum messages in a forum database with their sections and threads, and "
     "newsgroup articles in a newsgroup database. Messages that a database holds already are "
     "skipped, so importing the same files again does not give you duplicates.\r\n\r\n"
     "The wizard leads you through a few pages. Make your choices on each page and push the "
     "Next button to go on; the Back button returns to the previous page, so you can change "
     "what you chose. Nothing is imported until you push the Start button on the last page, "
     "and the Cancel button quits the wizard at any time. Check the box below if you want to "
     "keep the settings of this session as an import procedure that the Task Manager can run "
     "for you later."},
    {1,
     "Choose the kind of message file(s) that you want to import from; then proceed by pushing"
     " the Next button!"},
    {2,
     "Choose the kind of messages to import and the database that is to receive them.\r\n\r\n"
     "Vellamor keeps three kinds of messages, each in databases of its own kind. A mail "
     "database holds personal mail and belongs to one owner, whose name and addresses tell the"
     " import which mails the owner sent and which the owner received. A forum database holds "
     "the messages of one forum of the online service, arranged in sections and threads, "
     "together with every person who wrote or received one of them. A newsgroup database holds"
     " the articles of internet newsgroups, again with their threads and persons.\r\n\r\n"
     "Files of this type do not say which forum their messages come from, so you name the "
     "target database yourself. Check the forum message import and type the name of the forum "
     "database, or push the lookup button to pick it from the list of forum databases, where "
     "you can also add a new one. When the files hold mail instead, check the mail import and "
     "choose the mail database in the same way. One import takes either forum messages or mail"
     " from these files, never both: checking one of the two boxes clears the other. If the "
     "database does not exist yet, push Insert in the list to add it: a new forum database "
     "needs only a name, while a new mail database also asks for its owner's name and "
     "addresses.\r\n\r\n"
     "Below the targets, choose whether all messages are imported. Import no messages only "
     "creates the target databases that do not exist yet and stores no message; use it to "
     "prepare your databases before the first real import. Push the Next button when you have "
     "made your choice."},
    {3,
     "Choose how the files to import are selected. Directory Tree Selection takes every file "
     "with the given extensions in a directory and all of its subdirectories, Directory "
     "Selection the matching files of one directory only, and File selection the files you "
     "pick one by one. Then push the Next button."},
    {4,
     "Push the Select button to choose the Message and Mail file(s) from which to import; then"
     " proceed by pushing the Next button!"},
    {5,
     "Push the Select button to choose the directory from which to import all files with the "
     "extensions shown; then proceed by pushing the Next button!"},
    {6,
     "Forum and newsgroup messages that a database holds already are recognised by their "
     "message numbers and are not imported again, so importing the same files a second time "
     "does no harm. Vellamor keeps a list of the forum messages it has imported into each "
     "database for this test.\r\n\r\n"
     "If you want the messages of these files stored once more, for instance after they were "
     "purged by mistake or when the files hold corrected copies, check Allow reimport: "
     "messages that exist are then updated from the files, and those that are missing are "
     "added again. Leave it unchecked for a normal import."},
    {8,
     "Merging copies the messages of one database into another database of the same kind, "
     "together with the sections, threads and persons they belong to. Use it to bring together"
     " two forum databases that hold messages of the same forum, or two mail databases of the "
     "same owner, for instance after messages were imported into the wrong database.\r\n\r\n"
     "Type or look up the database to merge from in the first field and the database to merge "
     "into in the second; both must be of the same kind. A forum message whose message number "
     "the target database holds already is not merged again, so a merge can safely be "
     "repeated. Merging removes nothing: both databases remain as they are until you delete "
     "the one you merged from yourself, once you have checked the result. Push the Start "
     "button to begin; Abort stops the merge."},
    {9,
     "A mail database holds the mail of one person, its owner. Most users need only one, but "
     "you can keep several: one for each member of a family who share the computer, or one for"
     " private and one for business mail. Give each mail database the owner's name, which is "
     "also the name of the database, and the owner's default mail address, the address under "
     "which the owner's mail is stored.\r\n\r\n"
     "Many people have more than one address: an older address of the online service, an "
     "address at work or that of a mail forwarding service. Enter these as alternative mail "
     "addresses, up to ten of them. During an import, every mail that comes from or goes to "
     "any of the owner's addresses is known to be the owner's, and the other party becomes the"
     " mail partner under which the mail is listed. Once a mail is stored, only the default "
     "address stands for the owner. Fill the alternative addresses from the top, without empty"
     " lines between them. You can change the alternative addresses later from the list of "
     "mail databases."},
    {10,
     "The Rebuild Utility repairs the list of your databases from what it finds on disk. Every"
     " database lives in a directory of its own under the data directory, named F followed by "
     "a number, and describes itself there in a small identity file; Vellamor also keeps a "
     "list of all databases in its configuration directory. When the list and the directories "
     "no longer agree, for instance after a directory was restored from a backup, after the "
     "configuration directory was lost or after a crash, the rebuild puts them right.\r\n\r\n"
     "Push Rebuild to check the top directories and every database directory. The rebuild "
     "tells the kind of each directory from the files it holds and test-opens them, corrects "
     "or removes entries of the list whose directory is missing or does not match, adds "
     "entries for database directories that the list does not know, taking their names, kinds "
     "and owners from their identity files, and writes every identity file anew. At the end it"
     " sets the next ID above the highest ID in use. A report of what it found is written to "
     "the file TestDB.Txt in the configuration directory.\r\n\r\n"
     "Push Next ID to check only the directories and the ID counter. Every database, person, "
     "topic, section, thread and message gets its own ID from one counter; if the counter was "
     "set back, new IDs would collide with old ones. Other windows are closed before the "
     "rebuild starts."},
    {11,
     "While it imports, Vellamor converts the messages into temporary files before it stores "
     "them. These files can grow to about the size of the message files being imported, so "
     "choose a temporary directory on a drive with enough free space, preferably a fast local "
     "drive. The files are emptied before each import."},
    {12,
     "Each database gets a directory of its own under this directory, named F followed by a "
     "number. The database files grow with every import and take somewhat more space than the "
     "message files they came from, since the messages are kept with their keys for browsing. "
     "Choose a drive with room to grow. The directory may lie on a network drive so that "
     "several users share the databases; purging deleted messages gives space back. The data "
     "directory can be changed in the Preferences; run the Rebuild Utility after you move "
     "databases."},
    {13,
     "The word index of a database lists every word of its messages and where each word "
     "occurs, so that the professional search finds words at once. Its files are large: they "
     "may take half the space of the database itself, or more when numbers are indexed too. "
     "The index files of each database are kept in a directory of their own under this "
     "directory, which may lie on another drive than the databases. Excluding numbers and "
     "common words makes them smaller. An index can always be deleted and built again from the"
     " messages, so it need not be part of your backups."},
    {15,
     "The professional search finds messages by the words they contain, and it needs a word "
     "index of the database to do so. Indexing reads every message, breaks its text into words"
     " by the word rules and records where each word occurs. Words on the stop list, such as "
     "the most common words of the language, are left out of the index: they would match "
     "almost every message and only make the index larger.\r\n\r\n"
     "Partial indexing adds the messages imported since the last run and is the quick choice "
     "after an import. Full indexing builds the whole index anew; it is needed the first time,"
     " after the word rules were changed and after many messages were purged. Recount only "
     "counts again how many messages hold each word. Indexing a large database takes a while; "
     "you may stop it and go on later. Vellamor cannot be closed while it indexes. You can run"
     " indexing by hand from here or let a scheduled task do it after each import."},
    {16,
     "A scheduled task runs one or more predefined import procedures at a time you choose, "
     "without your help. Give the task a description and the date and time of its next run. "
     "When the time has come, the task monitor starts the task: the imports run one after the "
     "other and the chosen clean-up steps follow. You can deactivate a single task, or all "
     "tasks at once, without deleting them. A task can also run when you close the Task "
     "Manager. Use the other pages to set how the task repeats, which import procedures it "
     "runs and which clean-up steps follow the imports. Dates and times are shown in the "
     "formats chosen in the Preferences."},
    {17,
     "A task can repeat. Check the weekdays on which it is to run again at the time given, or "
     "enter up to five days of the month. After each run the next date is set from this "
     "schedule; without one the task runs once only. Repeating needs a next date and time on "
     "the first page."},
    {18,
     "A task is a job that Vellamor runs by itself: it imports new messages from the files of "
     "your other programs into your databases and then tidies the databases up. The imports of"
     " a task are predefined import procedures. An import procedure keeps everything the "
     "Import Wizard asks for: the type of the message files, the kinds of messages and their "
     "target databases, the way the files are selected, the directory and the file names or "
     "extensions, and the import options.\r\n\r\n"
     "Add to this task the procedures it is to run. Push Select to choose a procedure that "
     "exists, Insert to define a new one, Update to change the highlighted one and Remove to "
     "take it out of the task; removing a procedure from a task does not delete it. You can "
     "also drag procedures from the list of predefined import procedures into this list. One "
     "procedure may belong to several tasks.\r\n\r\n"
     "The procedures run in the order of the list. A procedure whose target database was "
     "deleted imports nothing. The clean-up steps on the last page follow the imports, on "
     "every database that received messages. While a task runs, no message boxes are shown; "
     "the task log tells how each step went. Before a task starts, a short countdown lets you "
     "run it at once, postpone it, skip it this time or deactivate it."},
    {19,
     "After its imports a task can tidy up every database that received messages. Merging "
     "duplicate persons joins persons that appear twice under one name and address; purging "
     "removes the messages marked for deletion; counting brings the counts of messages, "
     "persons, threads and sections up to date; and indexing adds the new messages to the word"
     " index. Check the steps you want. Each step runs on each database that received "
     "messages, and its result is recorded in the task log. Purging and indexing take longest "
     "on large databases."},
    {20,
     "A predefined import procedure keeps the settings of an import so that it can be run "
     "again without the Import Wizard, by a scheduled task of the Task Manager. Check the box "
     "on the first page of the Import Wizard to save the settings of a session as a procedure,"
     " or define a procedure here from the start.\r\n\r\n"
     "Give the procedure a description by which you will find it in the lists, and choose the "
     "type of message file it imports from. The next pages hold the kinds of messages and "
     "their target databases, the way the files are selected, the directory and file names or "
     "extensions, and the options. A procedure is run only as part of a task: add it to one or"
     " more tasks afterwards. Changes to a procedure take effect at the next run of every task"
     " that holds it."},
    {21,
     "Choose the kinds of messages to import and the databases that are to receive them.\r\n\r\n"
     "Vellamor keeps three kinds of messages, each in databases of its own kind. A mail "
     "database holds personal mail and belongs to one owner, whose name and addresses tell the"
     " import which mails the owner sent and which the owner received. A forum database holds "
     "the messages of one forum of the online service, arranged in sections and threads. A "
     "newsgroup database holds the articles of internet newsgroups with their threads.\r\n\r\n"
     "Check Mail import and choose the mail database that is to receive the mail; type its "
     "name or use the lookup button. Check the forum message import to import forum messages: "
     "files of this type name their forums, and each forum goes to the forum database of the "
     "same name, which is created when it does not exist. Check the newsgroup message import "
     "to import articles in the same way, each newsgroup into the newsgroup database of its "
     "name. The kinds that a file type cannot hold are not available. Mail and forum messages "
     "may come from one file; each goes to a database of its own kind. If the mail database "
     "does not exist yet, add it from the lookup list with its owner's name and addresses. The"
     " persons, sections and threads of the messages are created as the messages are stored.\r\n\r\n"
     "Import no messages only creates the databases that are missing and stores no message."},
    {22,
     "Choose how the message files of this procedure are found each time it runs. Directory "
     "Tree selection imports every file with the given extensions in the directory and in all "
     "of its subdirectories, and Directory selection the matching files of that one directory;"
     " both find new files by themselves, which suits programs that add a file for each "
     "session. File selection imports the files you name, always the same ones, which suits "
     "programs that keep their messages in a fixed set of files. Some file types can only be "
     "chosen file by file. Each run of a tree or directory selection imports the matching "
     "files it finds at that moment, and messages stored before are skipped."},
    {23,
     "Choose the directory and then the message files to import from it. The procedure imports"
     " the same files each time it runs. Mark each file you want in the file list of the "
     "dialog."},
    {24,
     "Allow reimport stores forum and newsgroup messages again even when the database holds "
     "them already: messages that exist are updated from the files and those that were purged "
     "are added again. Leave it off for regular imports, so that each message is stored once "
     "and the import runs fast.\r\n\r\n"
     "Attach a topic to all imported mail messages marks every mail of this import with one "
     "topic of the mail database, for instance the name of the program or the account the mail"
     " came from, so that you can find these messages later by their topic. Type the topic's "
     "name or push the lookup button to choose it from the topics of the mail database, where "
     "new topics can be added. A topic is available only when mail is imported."},
    {25,
     "Push the lookup button to choose the directory of the message files, and enter the "
     "extensions of the files to import, separated by semicolons. Each run imports every "
     "matching file of that directory, also files added since the last run."},
    {26,
     "Push the Select button to choose the top directory of the tree from which to import all "
     "files with the extensions shown; then proceed by pushing the Next button!"},
    {27,
     "Push the lookup button to choose the top directory of the tree of message files, and "
     "enter the extensions of the files to import, separated by semicolons. Each run imports "
     "every matching file of the directory and of all its subdirectories."},
    {28,
     "Welcome to Vellamor! This wizard appears only the first time you start the program. In "
     "three short steps it helps you to set the type and place of the message files you import"
     " most often, to create your own mail database and to start your first import. Push the "
     "Next button to begin; you can change every setting later in the Preferences. Your "
     "settings are stored when you push Start on the last page."},
    {29,
     "Choose the program whose message files you will import most often, and the directory "
     "where that program keeps its files. Vellamor reads the capture and filing cabinet files "
     "of several forum readers, the mailboxes of many mail programs and the files of news "
     "readers; each has a format of its own, so the type must match the program that wrote the"
     " files.\r\n\r\n"
     "The Import Wizard starts with this type and this directory, and you can still choose any"
     " other type for a single import. Push the button beside the path to pick the directory, "
     "then push the Next button. The directory is remembered only when it exists."},
    {30,
     "Vellamor offers two ways to search the text of your messages. The standard search reads "
     "the messages one after the other and looks for the text you type, with or without regard"
     " to case and for whole words only if you wish. It needs no preparation and finds any "
     "text, but it takes longer the larger the database grows.\r\n\r\n"
     "The professional search looks words up in a word index of the database and finds them at"
     " once, even in a very large database. It combines words that must all occur, words of "
     "which one must occur and words that must not occur, matches phrases, and finds words "
     "that sound alike, words that start with given letters and words that are spelt nearly "
     "alike. The word index has to be built first and kept up to date after each import, and "
     "it takes disk space; the Word Index Setup Wizard sets how it is built. Use the "
     "standard search for a quick look for a name or a phrase in a small database, and the "
     "professional search for everything else."},
    {31,
     "You are ready for your first import. Push the Start button to open the Import Wizard, "
     "which leads you through choosing the message files and the databases that receive them. "
     "Your settings are stored when you push Start. You can run the Import Wizard again at any"
     " time from the menu. Before you start, close the other program, so that its message "
     "files are complete and not in use."},
    {32,
     "This wizard sets up the word index that the professional search uses. Every choice "
     "weighs disk space against completeness: the more the index holds, the more you can "
     "find, and the larger its files become. The following pages decide whether numbers are "
     "indexed, whether signature blocks and footers are left out, which characters form "
     "words, which common words are never indexed and how long a search runs before it "
     "pauses. New word rules require a full indexing of every database afterwards. Finish "
     "saves the options of all pages at once; Cancel leaves them as they were. New word "
     "rules are saved on their own page, by Save & Reindex."},
    {33,
     "Messages are full of numbers: dates, times, prices, message and telephone numbers. "
     "Indexing them lets you search for a number, for instance an order number or a year, but "
     "it makes the word index a good deal larger, since nearly every message holds several "
     "numbers that occur nowhere else.\r\n\r\n"
     "Check Index Numbers if you want to find numbers with the professional search; leave it "
     "unchecked to save disk space. The choice applies to the word indexes of every database. "
     "A change takes effect for the messages indexed from then on; run a full indexing to "
     "apply it to all messages."},
    {34,
     "The headers of mail are never indexed. Forum and newsgroup messages often end with a "
     "signature block or a footer that repeats in every message. Check a box to leave them "
     "out of the index, which makes it smaller; uncheck it to have them indexed."},
    {35,
     "The word rules decide how the text of a message is broken into words. For every "
     "character the grid shows whether it may stand at the start of a word, inside a word and "
     "at the end of a word. Letters and digits may stand anywhere; blanks and most punctuation"
     " end a word. A character such as the hyphen or the apostrophe may be allowed inside a "
     "word but not at its start or end, so that words like e-mail or don't are indexed whole "
     "while a hyphen at the end of a line is not. Characters that may stand nowhere in a word,"
     " such as the comma and the semicolon, simply separate words.\r\n\r\n"
     "The grid lists all 256 characters of the Windows character set by their codes; the set "
     "Current Selection holds the rules in use now; choose another set from the list to start "
     "from rules saved before. Click a cell to change a rule. A character that may not stand "
     "inside a word cannot end one either. An index must agree with the rules it was built by, "
     "so Save & Reindex deletes the word indexes of all databases and then makes the rules "
     "shown the rules in use; index your databases again afterwards."},
    {36,
     "The stop list holds words that are never indexed. The most common words of a language, "
     "such as the, and, of or to, occur in nearly every message; indexing them fills the index"
     " without helping any search, since a search for them would match almost everything.\r\n\r\n"
     "When a box below is checked, indexing adds to the stop list the words that occur in a "
     "large part of the messages of that kind of database. Mail, forum and newsgroup databases"
     " can be treated differently: mail is often short and personal, while forum and newsgroup"
     " messages quote each other a lot. You can look at the stop list later and take a word "
     "off it; the word is then indexed by the next full run.\r\n\r\n"
     "The stop list is shared by all databases, and words you put on it by hand stay there "
     "until you take them off. Checking a box does not change an index that is built already; "
     "the next full run uses the new list."},
    {37,
     "A search that scans many indexed words may take a while. Enter how many records a search"
     " scans before it pauses and asks whether to go on; a higher number searches longer "
     "without asking. A lower number lets you stop a long search sooner."},
    {38,
     "The task monitor starts scheduled tasks in the background. While Vellamor is open it "
     "checks every few seconds whether a task is due, and then asks for a moment before it "
     "runs the task, so that you can run it at once, postpone it or skip it. It never starts a"
     " task while you work in a window that a task would disturb, and never during the quiet "
     "period set in the Preferences. The program must be running for tasks to start. Tasks can"
     " be switched off altogether in the Preferences."},
    {41,
     "To store mail, Vellamor must know which mails are your own. Enter your name, which "
     "becomes the name of your mail database, and your mail address; further addresses can be "
     "added later. Use your main mail address."},
};

}  // namespace

// Gives the text for a page number as a new string that the caller owns and may change without
// touching the table. The parameter is one byte wide, so a larger integer is reduced modulo 256 on
// the way in: 297 would arrive as 41 and fetch a real text instead of an empty one. Callers that
// compute a number have to keep it from 0 to 255 themselves.
std::string GetMenuText(uint8_t n) {
  // Compares numbers rather than indexing with n, because the gaps in the numbering make kTexts[n]
  // wrong from 7 onward: index 8 holds text 9. For n = 8 the loop passes the seven entries 0 to 6
  // and stops at the eighth; for n = 7 it runs through the whole table without a match. The search
  // does not rely on ascending order, and with so few entries a linear pass costs little beside
  // copying the text.
  for (const MenuText& t : kTexts)
    if (t.number == n) return t.text;
  // Reached for a number without an entry, such as 7 or 200. The result is an empty string and no
  // error is raised; since no entry in the table is empty, a caller can take an empty result to
  // mean that the number is unknown.
  return {};
}
