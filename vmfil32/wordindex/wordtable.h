// The indexer's table of the words it has met in a run (and of the stop
// words): a word is found by its hash (wordHash, which the text feed
// gives with each prepared word) and its text, in one probe of a flat table
// and without allocating; its node never moves, so the indexer keeps
// pointers to the nodes it must write.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vm::words {

template <class Entry>
class WordTable {
 public:
  struct Node {
    std::string word;
    Entry entry;
  };

  // The node of the word, or nullptr.
  Node* find(std::string_view word, uint64_t hash) {
    if (slots_.empty()) return nullptr;
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (!s.node) return nullptr;
      if (s.hash == hash && s.node->word == word) return s.node;
    }
  }

  // A new node for a word not in the table.
  Node* add(std::string_view word, uint64_t hash, const Entry& entry) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) grow();
    nodes_.push_back(Node{std::string(word), entry});
    place(Slot{hash, &nodes_.back()});
    return &nodes_.back();
  }

  // The node of the word, added with a blank entry when missing.
  Node& operator()(std::string_view word, uint64_t hash) {
    Node* n = find(word, hash);
    return n ? *n : *add(word, hash, Entry{});
  }

  std::deque<Node>& nodes() { return nodes_; }
  size_t size() const { return nodes_.size(); }

 private:
  struct Slot {
    uint64_t hash = 0;
    Node* node = nullptr;
  };

  void place(const Slot& s) {
    size_t i = s.hash & (slots_.size() - 1);
    while (slots_[i].node) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = s;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (const Slot& s : old)
      if (s.node) place(s);
  }

  std::deque<Node> nodes_;
  std::vector<Slot> slots_;
};

}  // namespace vm::words
