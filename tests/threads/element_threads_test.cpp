// What the element tree promises to threads, under ThreadSanitizer: a tree handed over with unshared() may be let go
// of on one thread while the tree that it came from is let go of on another.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "pal/host/element.hpp"

namespace pal {
namespace {

// Long enough for the items of a list to share it.
const std::string kItem(30, 'i');

Element newList() {
  auto list = newJsonArray("list");
  for (const auto* text : {"1", "2", "3", "4", "5"}) list.appendText(kItem, text);
  return list;
}

Element third(const Element& list) { return list.getFirstChild().getNextChild().getNextChild(); }

// Both start to let go at once, so that nothing orders what the two do.
void dropTogether(Element one, Element other) {
  std::latch start(2);
  std::thread first([&start, dropped = std::move(one)]() mutable {
    start.arrive_and_wait();
    dropped = {};
  });
  std::thread second([&start, dropped = std::move(other)]() mutable {
    start.arrive_and_wait();
    dropped = {};
  });
  first.join();
  second.join();
}

TEST(ElementThreads, AMovedNodeIsHandedOverAsATreeOfItsOwn) {
  struct Case {
    const char* what;
    Element (*move)(const Element& list);
  };
  const Case cases[] = {
      {"the third item, deep in a new tree",
       [](const Element& list) {
         auto tree = newElement("chunk", {newElement("inner")});
         tree.getChild("inner").appendChild(list.removeChild(third(list)));
         return tree;
       }},
      {"the third item, with a new sibling after it",
       [](const Element& list) {
         auto tree = newJsonArray("chunk");
         tree.appendElement(tree.appendChild(list.removeChild(third(list))).getName(), "6");
         return tree;
       }},
      {"all items but the last, with another between them",
       [](const Element& list) {
         auto tree = newElement("chunk");
         tree.appendChild(list.removeChild(list.getFirstChild()));
         tree.appendElement("between");
         while (list.getFirstChild().getNextChild()) tree.appendChild(list.removeChild(list.getFirstChild()));
         return tree;
       }},
      {"a copy", [](const Element& list) { return list.cloneElement(); }},
  };
  for (const auto& [what, move] : cases) {
    SCOPED_TRACE(what);
    auto list = newList();
    auto moved = move(list);
    dropTogether(std::move(list), std::move(moved).unshared());
  }
}

}  // namespace
}  // namespace pal
