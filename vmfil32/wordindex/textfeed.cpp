#include "vmfil32/wordindex/textfeed.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "runtime/records/threadreads.h"
#include "runtime/text/upper.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/textprep.h"
#include "vmfil32/wordindex/wordscan.h"

namespace vm::words {

namespace {

// Positions a chunk spans: about a quarter of a megabyte of text.
constexpr int64_t kChunkPositions = 128;
// Chunks prepared ahead of the indexer, per thread.
constexpr size_t kAheadPerThread = 4;
// Thread headings kept by a thread before it forgets them.
constexpr size_t kHeadingsKept = 50000;
// Reads of a chunk that meet a lock (each after waiting for it as long as
// the store's writes wait) before the run is told.
constexpr int kBusyAttempts = 10;

// The files of the data reader, by their index in it.
constexpr size_t kTexts = 0, kHeaders = 1, kThreads = 2;

}  // namespace

uint64_t wordHash(std::string_view word) {
  uint64_t h = 1469598103934665603ull;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

struct TextFeed::Chunk {
  std::vector<PreparedMessage> messages;
  std::vector<PreparedWord> words;
  std::string text;
  int error = 0;
  std::string errorText, errorFile, errorWord;
  uint32_t errorMessage = 0;
};

struct TextFeed::Worker {
  std::unique_ptr<rt::StoreReader> data;       // MsgText and the headers
  // WordList, when consulted: the data reader (its file wordFile) when the
  // word list is in the same store, so that a thread never waits for a
  // lock of a store that it holds itself through another connection;
  // else a reader of its own.
  std::unique_ptr<rt::StoreReader> ownWordList;
  rt::StoreReader* wordList = nullptr;
  size_t wordFile = 0;
  std::unordered_map<uint32_t, std::string> headings;  // thread -> its clipped heading ("" none)
  struct Stored {
    int32_t id, count;
    int64_t position;
  };
  std::unordered_map<std::string, Stored> stored;  // what the word list held
  std::vector<uint32_t> seen;  // the words of the message: index + 1 by hash
  std::vector<uint32_t> used;  // the slots of `seen` taken
  std::string word;
  rt::Row header, thread, entry;
};

namespace {

int64_t chunksAfter(int64_t after, int64_t last) {
  return last > after ? (last - after + kChunkPositions - 1) / kChunkPositions : 0;
}

size_t slotsFor(int threads) { return threads <= 0 ? 1 : kAheadPerThread * static_cast<size_t>(threads); }

}  // namespace

TextFeed::TextFeed(const FeedSetup& setup)
    : setup_(setup),
      last_(std::max<int64_t>(MsgText.lastPosition(), 0)),
      ring_(chunksAfter(setup.after, last_), slotsFor(setup.threads)) {
  const int threads = std::max(0, setup.threads);
  std::vector<const rt::RecordFile*> data{&MsgText};
  if (setup.kind == KindMail)
    data.push_back(&Mail);
  else
    data.insert(data.end(), {&MsgNmbr, &Threads});
  const bool wordListWithData = setup.consult && WordList.store() == MsgText.store();
  if (wordListWithData) data.push_back(&WordList);
  for (int i = 0; i < std::max(1, threads); ++i) {
    auto w = std::make_unique<Worker>();
    w->data = std::make_unique<rt::StoreReader>(data);
    if (wordListWithData) {
      w->wordList = w->data.get();
      w->wordFile = data.size() - 1;
    } else if (setup.consult) {
      w->ownWordList = std::make_unique<rt::StoreReader>(std::vector<const rt::RecordFile*>{&WordList});
      w->wordList = w->ownWordList.get();
    }
    workers_.push_back(std::move(w));
  }
  const int started = ring_.start(threads, [this](size_t thread, int64_t index, Chunk& c) {
    prepareChunk(*workers_[thread], index, c);
  });
  if (started == 0) setup_.threads = 0;  // none could start: the indexer's thread prepares
}

TextFeed::~TextFeed() { ring_.stop(); }

const PreparedMessage* TextFeed::next(int waitMs) {
  const rt::RingWait wait(waitMs);
  while (!ring_.allTaken() && error_ == 0) {
    Chunk& c = ring_.currentSlot();
    if (setup_.threads == 0 && !ring_.ready()) {  // no threads: here
      prepareChunk(*workers_[0], ring_.current(), c);
      ring_.prepared(ring_.current());
    }
    if (!ring_.ready(wait)) return nullptr;
    if (c.error) {
      error_ = c.error;
      errorText_ = c.errorText;
      errorFile_ = c.errorFile;
      errorMessage_ = c.errorMessage;
      errorWord_ = c.errorWord;
      return nullptr;
    }
    if (nextMessage_ < c.messages.size()) return &c.messages[nextMessage_];
    ring_.advance();
    nextMessage_ = 0;
  }
  return nullptr;
}

void TextFeed::pop() { ++nextMessage_; }

bool TextFeed::ended() const { return ring_.allTaken() && error_ == 0; }

const PreparedWord* TextFeed::words(const PreparedMessage& m) const {
  return ring_.currentSlot().words.data() + m.firstWord;
}

std::string_view TextFeed::text(const PreparedWord& w) const {
  return std::string_view(ring_.currentSlot().text).substr(w.offset, w.length);
}

namespace {

// The words of one message as a thread prepares them.
class MessageWords {
 public:
  MessageWords(TextFeed::Chunk& c, TextFeed::Worker& w, const FeedSetup& setup)
      : c_(c), w_(w), setup_(setup) {}
  ~MessageWords() {
    for (uint32_t slot : w_.used) w_.seen[slot] = 0;
    w_.used.clear();
  }
  MessageWords(const MessageWords&) = delete;
  MessageWords& operator=(const MessageWords&) = delete;

  // Adds the indexable words of the text not met yet in this message.
  int add(std::string_view text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const int n = static_cast<int>(text.size());
    int i = 0, j = 0;
    while (NextWordSpan(t, n, i, j)) {
      const int length = j - i + 1;
      if (length >= 2 && length <= 39) {
        w_.word.assign(text.data() + i, static_cast<size_t>(length));
        for (char& ch : w_.word) ch = static_cast<char>(rt::upper(static_cast<unsigned char>(ch)));
        if (indexableWord(w_.word, setup_.indexNumbers))
          if (int e = take(w_.word)) return e;
      }
      i = j + 1;
    }
    return 0;
  }

  // Makes room for the words of a text of this length.
  void expect(size_t length) {
    size_t want = 64;
    while (want < (length / 3 + 64) * 2) want *= 2;
    if (w_.seen.size() < want) w_.seen.assign(want, 0);
  }

 private:
  int take(const std::string& word) {
    const uint64_t hash = wordHash(word);
    const size_t mask = w_.seen.size() - 1;
    size_t slot = hash & mask;
    for (; w_.seen[slot]; slot = (slot + 1) & mask) {
      const PreparedWord& other = c_.words[w_.seen[slot] - 1];
      if (other.hash == hash && std::string_view(c_.text).substr(other.offset, other.length) == word)
        return 0;  // met before in this message
    }
    PreparedWord pw{hash, static_cast<uint32_t>(c_.text.size()), static_cast<uint16_t>(word.size()), 0, 0, 0};
    if (w_.wordList) {
      auto it = w_.stored.find(word);
      if (it == w_.stored.end()) {
        WordListRecord r{};
        r.THEWORD = word;
        const int e = w_.wordList->getRecord(w_.wordFile, WOR_by_theWord, r, w_.entry);
        if (e != 0 && e != rt::ErrRecordNotFound) return e;
        TextFeed::Worker::Stored s{0, 0, 0};
        if (e == 0) s = {r.WORDID, r.WORDCOUNT, w_.entry.position};
        it = w_.stored.emplace(word, s).first;
      }
      pw.storedId = it->second.id;
      pw.storedCount = it->second.count;
      pw.storedPosition = it->second.position;
    }
    c_.text += word;
    c_.words.push_back(pw);
    w_.seen[slot] = static_cast<uint32_t>(c_.words.size());
    w_.used.push_back(static_cast<uint32_t>(slot));
    return 0;
  }

  TextFeed::Chunk& c_;
  TextFeed::Worker& w_;
  const FeedSetup& setup_;
};

}  // namespace

// A chunk read while another connection commits to the store meets its
// lock: the reads let go of their own locks and begin again, a while later.
void TextFeed::prepareChunk(Worker& w, int64_t index, Chunk& c) {
  for (int attempt = 1;; ++attempt) {
    const int rc = readChunk(w, index, c);
    if (!rt::StoreReader::busy(rc) || attempt >= kBusyAttempts || ring_.stopping()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
  }
}

int TextFeed::readChunk(Worker& w, int64_t index, Chunk& c) {
  c.messages.clear();
  c.words.clear();
  c.text.clear();
  c.error = 0;
  c.errorMessage = 0;
  const int64_t from = setup_.after + index * kChunkPositions;
  const int64_t upTo = std::min(last_, from + kChunkPositions);
  const bool mail = setup_.kind == KindMail;
  int wordsError = 0, readError = 0;
  int rc = w.data->begin();
  if (rc == 0 && w.ownWordList) rc = w.ownWordList->begin();
  if (rc == 0)
    rc = w.data->range(kTexts, from, upTo, [&](const rt::Row& row) {
      if (wordsError || readError) return;
      MsgTextRecord t;
      std::memcpy(&t, row.image.data(), sizeof t);
      PreparedMessage m;
      m.position = row.position;
      m.id = t.MSGNUMBER;
      m.firstWord = static_cast<uint32_t>(c.words.size());
      const std::string_view body = row.memos.empty() ? std::string_view{} : clipped(row.memos[0]);
      MessageWords words(c, w, setup_);
      words.expect(body.size() + 64);
      TextSpan span{1, static_cast<int>(body.size())};
      int e = 0;
      if (mail) {
        MailRecord h{};
        h.MAILID = m.id;
        e = w.data->getRecord(kHeaders, MAI_IdKey, h, w.header);
        if (e == 0) {
          m.header = true;
          wordsError = words.add(clipped(h.SUBJECT.view()));
          span = mailHeaderSkip(body);
        }
      } else {
        MsgNmbrRecord h{};
        h.MSGNUMBER = m.id;
        e = w.data->getRecord(kHeaders, MSG_IdKey, h, w.header);
        if (e == 0) {
          m.header = true;
          auto it = w.headings.find(h.THREADNUMBER);
          if (it == w.headings.end()) {
            if (w.headings.size() >= kHeadingsKept) w.headings.clear();
            ThreadsRecord th{};
            th.THREADNUMBER = h.THREADNUMBER;
            std::string heading;
            e = w.data->getRecord(kThreads, THR_ThreadKey, th, w.thread);
            if (e == 0) heading = clipped(th.HEADING());
            if (e == rt::ErrRecordNotFound) e = 0;
            it = w.headings.emplace(uint32_t{h.THREADNUMBER}, std::move(heading)).first;
          }
          if (e == 0 && !it->second.empty()) wordsError = words.add(it->second);
          if (!setup_.indexFooters) span = footerCut(body);
        }
      }
      if (e == rt::ErrRecordNotFound) e = 0;
      if (e) {
        readError = e;
        c.errorMessage = m.id;
        return;
      }
      if (m.header && !wordsError && !span.empty())
        wordsError = words.add(body.substr(static_cast<size_t>(span.first - 1),
                                           static_cast<size_t>(span.last - span.first + 1)));
      if (wordsError) {
        c.errorMessage = m.id;
        c.errorWord = w.word;
        return;
      }
      m.words = static_cast<uint32_t>(c.words.size()) - m.firstWord;
      c.messages.push_back(m);
    });
  if (rc == 0) rc = readError;
  if (rc) {
    c.error = rc;
    c.errorText = w.data->message();
    c.errorFile = "MsgText";
  } else if (wordsError) {
    c.error = wordsError;
    c.errorText = w.wordList->message();
    c.errorFile = "Wordlist";
  }
  w.data->end();
  if (w.ownWordList) w.ownWordList->end();
  return c.error;
}

}  // namespace vm::words
