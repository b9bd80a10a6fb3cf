/*
 * Checks the element tree through its handles: what a handle still reaches after a change, when
 * nodes are copied, and what trees share in memory. Siblings with the same name hold one stored
 * string, so several tests compare the addresses of names, not only their contents. A tree that
 * goes to another thread must first share nothing with what stays behind, which unshared provides,
 * copying only where it has to. The last test compares a long run of changes with a plain list.
 */
#include <set>
#include <thread>

#include "pal/runtime/json.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

TEST(Element, AbsentAndEmptyDiffer) {
  const auto tree = elementOf(R"({"a":{"empty":""}})");
  EXPECT_EQ(tree.getChildText("a", "empty"), "");
  EXPECT_EQ(tree.getChildText("a", "missing", "deeper"), std::nullopt);
  // A missing optional or an empty handle adds nothing and is reported as false, so "a" stays the
  // only child.
  EXPECT_FALSE(tree.appendText("b", std::nullopt));
  EXPECT_FALSE(tree.replaceChild(tree.getChild("missing")));
  EXPECT_THAT(childNames(tree), ElementsAre("a"));
}

TEST(Element, DetachedGoesInAsItselfAndAttachedAsACopy) {
  const auto first = newElement("first");
  const auto second = newElement("second");
  const auto child = newJsonNumber("n", 7);
  EXPECT_EQ(first.appendChild(child), child);

  // The child already belongs to first, so second receives a copy. The later setText through the
  // old handle then shows in first alone.
  const auto copy = second.appendChild(child);
  child.setText("8");
  EXPECT_THAT(first, IsJson(R"({"n":8})"));
  EXPECT_THAT(second, IsJson(R"({"n":7})"));

  // Here second is appended below its own child. As the root it has no parent, but linking it in
  // as itself would close a cycle. It goes in as a copy taken before the insertion, which is why
  // the nested second holds the plain "7" and ends there.
  copy.appendChild(second);
  EXPECT_THAT(second, Is(R"({"n":{"#text":"7","second":{"n":"7"}}})"));
}

TEST(Element, IsCopiedForUnsharingOnlyWhileAnotherHandleReachesIn) {
  auto tree = elementOf(R"({"a":{"b":"old"}})");
  const auto kept = tree.getChild("a", "b");
  // The handle kept still points into the tree, so unshared has to copy; otherwise the setText
  // below would change the result as well.
  auto copy = std::move(tree).unshared();
  kept.setText("new");
  EXPECT_EQ(copy.getChildText("a", "b"), "old");

  // Nothing else reaches into the copy now. The unchanged address of the name shows that the tree
  // was handed over and not copied again.
  const auto* const place = copy.getName().data();
  EXPECT_TRUE(std::move(copy).unshared().getName().data() == place);
}

TEST(Element, ReplacesInPlaceAndLeavesTheOldOneValid) {
  auto tree = elementOf(R"({"a":"1","b":["2","3"],"c":"4"})");
  const auto old = tree.getChild("b");
  // Only the first "b" is replaced, and it keeps its place before "3". "d" does not exist yet, so
  // the same call appends it.
  tree.replaceText("b", "new");
  tree.replaceText("c", 5);
  tree.replaceText("d", "6");
  EXPECT_THAT(tree, Is(R"({"a":"1","b":["new","3"],"c":"5","d":"6"})"));

  tree.removeChild("d");
  tree.appendText("e", "7");
  const auto kept = tree.getChild("a");
  EXPECT_THAT(childNames(tree), ElementsAre("a", "b", "b", "c", "e"));
  // Lets go of the root while old and kept still hold nodes. Those nodes live on with their texts,
  // but kept no longer leads to its former siblings.
  tree = {};
  EXPECT_EQ(old.getText(), "2");
  EXPECT_EQ(kept.getText(), "1");
  EXPECT_FALSE(kept.getNextChild());
}

TEST(Element, ALoopMayRemoveOrReplaceTheChildItIsAt) {
  const auto tree = elementOf(R"({"a":"1","b":"2","c":"3","d":"4"})");
  Texts visited;
  for (const auto& child : tree.children()) {
    visited.emplace_back(child.getName());
    if (child.getName() == "a") tree.removeChild(child);
    if (child.getName() == "b") tree.replaceText("b", "new");
    // Replaces a child that the loop has not reached yet. The new "d" takes the old one's place
    // and is visited once.
    if (child.getName() == "c") tree.replaceText("d", "later");
  }
  EXPECT_THAT(visited, ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(tree, Is(R"({"b":"new","c":"3","d":"later"})"));
}

TEST(Element, SiblingsNamedAlikeShareTheNameAndStayApart) {
  // Forty characters make a name long enough to be stored outside a string object, and equal
  // addresses below show that one store serves the siblings.
  const std::string name(40, 'n');
  const auto list = newJsonArray("list");
  for (const auto* text : {"1", "2", "3"}) list.appendText(name, text);
  list.appendElement(name, "4", JsonKind::Number);
  const auto copy = list.cloneElement();
  const auto second = list.getFirstChild().getNextChild();
  // The third and the fourth item are added by different calls, appendText and appendElement, and
  // share the name all the same.
  EXPECT_EQ(second.getName().data(), second.getNextChild().getNextChild().getName().data());
  const auto copied_second = copy.getFirstChild().getNextChild();
  EXPECT_EQ(copied_second.getName().data(), copied_second.getNextChild().getName().data());
  EXPECT_NE(copied_second.getName().data(), second.getName().data());

  // Renaming one holder must leave the others alone. The items now read name, short, m..., name.
  // The replacement and the removal by name both hit the first, so the last one, the number 4, is
  // what remains under the old name.
  second.setName("short");
  second.getNextChild().setName(std::string(50, 'm'));
  list.replaceText(name, "one");
  list.removeChild(list.getChild(name));
  EXPECT_THAT(childNames(list), ElementsAre("short", std::string(50, 'm'), name));
  EXPECT_EQ(list.getChild(name).jsonKind(), JsonKind::Number);
  EXPECT_EQ(writeJson(copy), R"(["1","2","3",4])");
}

// The copy may go to another thread, and the count of a shared name is not atomic.
// The places of every name, text and attribute value of a tree.
std::set<const char*> storageOf(const Element& tree) {
  std::set<const char*> places;
  // The lambda receives itself as a parameter in order to recurse. The return type is spelled out
  // because it could not be deduced from a body that calls itself.
  const auto collect = [&places](const auto& self, const Element& element) -> void {
    places.insert(element.getName().data());
    places.insert(element.textView().data());
    for (const auto& attribute : element.attributes()) places.insert(attribute.value.data());
    for (const auto& child : element.children()) self(self, child);
  };
  collect(collect, tree);
  return places;
}

TEST(Element, ACopySharesNoStorageWithItsOriginal) {
  constexpr std::string_view kTree = R"({"a_long_item_name":[{"@attribute":"value","#text":"1"},"2","3"],"b":"4"})";
  auto original = elementOf(kTree);
  auto copy = original.cloneElement();
  const auto original_places = storageOf(original);
  for (const auto* place : storageOf(copy)) EXPECT_FALSE(original_places.contains(place));
  const auto second = copy.getFirstChild().getNextChild();
  EXPECT_EQ(second.getName().data(), second.getNextChild().getName().data());
  EXPECT_THAT(copy, Is(kTree));

  // So does an item that a list lets go of, once unshared as a result is.
  auto item = original.removeChild(original.getFirstChild().getNextChild());
  // Removing an item does not give it a name of its own: it still uses the string of the siblings
  // left in the list. unshared therefore copies it, although no other handle holds the item.
  const auto* const taken_name = item.getName().data();
  EXPECT_EQ(taken_name, original.getFirstChild().getNextChild().getName().data());
  item = std::move(item).unshared();
  EXPECT_NE(item.getName().data(), taken_name);
  EXPECT_EQ(item.getText(), "2");

  // Each is let go of on a thread of its own.
  std::thread one([taken = std::move(original)] {});
  std::thread other([taken = std::move(copy)] {});
  one.join();
  other.join();
}

// A node keeps the name that it shared with its siblings wherever it is moved, so only a count over the whole tree
// tells whether the tree is one of its own.
TEST(Element, AnUnsharedTreeSharesNoNameWhateverMovedItsNodes) {
  const std::string item(30, 'i');
  const auto newList = [&item] {
    const auto list = newJsonArray("list");
    for (const auto* text : {"1", "2", "3", "4", "5"}) list.appendText(item, text);
    return list;
  };
  // The lambdas are held as plain function pointers and cannot capture, so the name and the list
  // are passed in as arguments.
  struct Case {
    std::string_view what;
    Element (*original)(const std::string& item, const Element& list);
    Element (*moved)(const Element& original);
  };
  const Case cases[] = {
      {"the third item, put deep into a new tree", [](const std::string&, const Element& list) { return list; },
       [](const Element& original) {
         auto tree = newElement("chunk", {newElement("inner")});
         tree.getChild("inner").appendChild(
             original.removeChild(original.getFirstChild().getNextChild().getNextChild()));
         return tree;
       }},
      {"the third item of a parsed JSON list, with a new sibling that takes its name",
       [](const std::string& name, const Element&) {
         return parseJson(concat(R"({")", name, R"(":[1,2,3,4,5]})"), "parsed").element.getChild(name);
       },
       [](const Element& original) {
         auto tree = newJsonArray("chunk");
         const auto moved =
             tree.appendChild(original.removeChild(original.getFirstChild().getNextChild().getNextChild()));
         // The new item is named through a view of the moved one's name and joins its store. Two
         // holders are then in this tree and four remain in the original, so two siblings that
         // share with each other do not prove that the name is theirs alone.
         tree.appendElement(moved.getName(), "6");
         return tree;
       }},
      {"two items, apart in a new tree, with all their siblings but one",
       [](const std::string&, const Element& list) { return list; },
       [](const Element& original) {
         auto tree = newElement("chunk");
         tree.appendChild(original.removeChild(original.getFirstChild()));
         tree.appendElement("between");
         // Stops with one item left. Of the five, the first was moved before "between" and three
         // follow it, so four holders are in the new tree, in two separate groups, and one is
         // outside.
         while (original.getFirstChild().getNextChild())
           tree.appendChild(original.removeChild(original.getFirstChild()));
         return tree;
       }},
  };
  for (const auto& [what, make_original, move] : cases) {
    auto original = make_original(item, newList());
    auto moved = move(original);
    moved = std::move(moved).unshared();
    const auto left = storageOf(original);
    // One address in common would mean that two threads could change the same count, which is not
    // atomic, when the trees are dropped below.
    for (const auto* place : storageOf(moved)) EXPECT_FALSE(left.contains(place)) << what;

    std::thread one([dropped = std::move(original)] {});
    std::thread other([dropped = std::move(moved)] {});
    one.join();
    other.join();
  }

  // A whole list that was moved holds every reference to its name, and is handed over as it is.
  auto whole = newElement("chunk");
  auto moved_list = newList();
  whole.appendChild(moved_list.removeChild(moved_list.getFirstChild()));
  whole.appendChild(moved_list.removeChild(moved_list.getFirstChild()));
  // Drops the three items that stayed behind. The two in whole are then the last holders of the
  // name, so unshared has nothing to copy; without this step the address would change.
  moved_list = {};
  const auto* const place = whole.getFirstChild().getName().data();
  EXPECT_EQ(std::move(whole).unshared().getFirstChild().getName().data(), place);
}

// A secret stays one in every copy, and nothing else becomes one.
TEST(Element, ASecretIsMarkedWhereItIsMadeAndStaysSoInCopies) {
  const auto tree = elementOf(R"({"user":{"loginPassword":"p","name":"ann"}})");
  // The clone is detached, so appendChild puts it in as itself and hash remains a handle to the
  // node in the tree.
  const auto hash = tree.getChild("user").appendChild(tree.getChild("user", "loginPassword").cloneElement("hash"));
  hash.markSecret();
  // A new text does not take the mark away. On an empty handle, as in the next line, markSecret
  // has no effect.
  hash.setText("other");
  Element().markSecret();

  const auto copy = newElement("answer");
  copy.appendChild(tree.getChild("user"));
  const auto copy_of_copy = copy.cloneElement();
  for (const auto& copied : {copy, copy_of_copy}) {
    EXPECT_TRUE(copied.getChild("user", "hash").isSecret());
    EXPECT_FALSE(copied.getChild("user").isSecret());
    EXPECT_FALSE(copied.getChild("user", "name").isSecret());
  }
  EXPECT_TRUE(hash.cloneElement("renamed").isSecret());
  EXPECT_FALSE(tree.getChild("user", "loginPassword").isSecret());
  // Replacing makes a new child, unlike setText, and the new child starts without the mark. Code
  // that replaces a secret has to mark it again.
  tree.getChild("user").replaceText("hash", "new");
  EXPECT_FALSE(tree.getChild("user", "hash").isSecret());
}

// As std::string::assign does, each mutation copies its argument before it lets go of what the argument points into.
constexpr std::string_view kName = "a_name_long_enough_to_share";

TEST(Element, EveryMutationMayBeHandedAViewOfWhatItReplaces) {
  struct Case {
    std::string_view what;
    void (*change)(const Element& list);
    std::string_view notation;
  };
  const auto cases = std::to_array<Case>({
      {"a text replaced by its own",
       [](const Element& list) { list.replaceText(kName, list.getChild(kName).textView()); },
       R"({"a_name_long_enough_to_share":["1","2"]})"},
      {"a child replaced under its own name",
       [](const Element& list) {
         const auto first = list.getChild(kName);
         // Both arguments are views into the list: the name belongs to the child being replaced
         // and the text to its sibling. The result is "2" twice.
         list.replaceText(first.getName(), first.getNextChild().textView());
       },
       R"({"a_name_long_enough_to_share":["2","2"]})"},
      {"the last holders of a shared name renamed to a part of it",
       [](const Element& list) {
         // The second rename lets go of the last reference to the shared name while its argument
         // still points into it, so the six characters "a_name" must be copied first.
         for (const auto& child : list.children()) child.setName(child.getName().substr(0, 6));
       },
       R"({"a_name":["1","2"]})"},
      {"a text set to a part of itself",
       [](const Element& list) {
         const auto child = list.getChild(kName);
         child.setText("longer text");
         // Skips the seven characters of "longer " and leaves "text", read from the very string
         // that is being overwritten.
         child.setText(child.textView().substr(7));
       },
       R"({"a_name_long_enough_to_share":["text","2"]})"},
      {"an attribute set to a part of itself",
       [](const Element& list) {
         const auto child = list.getChild(kName).getNextChild();
         child.setAttr("a", "some value");
         child.setAttr("a", child.getAttr("a")->substr(5));
       },
       R"({"a_name_long_enough_to_share":["1",{"@a":"value","#text":"2"}]})"},
  });
  for (const auto& [what, change, notation] : cases) {
    const auto list = newElement("list");
    list.appendText(kName, "1");
    list.appendText(kName, "2");
    change(list);
    EXPECT_THAT(list, Is(notation)) << what;
  }
}

TEST(Element, ItsRevisionCountsEveryChangeBelowIt) {
  const auto root = elementOf(R"({"section":{"key":"1","deeper":{"key":"2"}},"other":"3"})");
  const auto section = root.getChild("section");
  const auto kept = section.getChild("deeper", "key");
  auto revision = section.revision();
  // Tells whether the revision moved since the previous call and makes the current one the new
  // base, so each call must follow the change it is about.
  const auto changes = [&] {
    const auto before = std::exchange(revision, section.revision());
    return revision != before;
  };

  kept.setText("20");
  EXPECT_TRUE(changes());
  const auto inserted = section.appendChild(elementOf(R"({"inner":{"key":"4"}})", "later"));
  EXPECT_TRUE(changes());
  // The inserted tree was built apart from the section, yet changes deep inside it count from now
  // on.
  inserted.getChild("inner", "key").setAttr("a", "b");
  EXPECT_TRUE(changes());
  root.getChild("other").setText("30");
  EXPECT_FALSE(changes());
  const auto removed = section.removeChild("deeper");
  EXPECT_TRUE(changes());
  // The handle still works after the removal, but its tree no longer lies below the section, so
  // the revision stays as it is.
  removed.getChild("key").setText("200");
  EXPECT_FALSE(changes());
}

// Appends, replacements and removals at every place, against a plain list of the names and texts.
TEST(Element, KeepsItsChildrenInOrderThroughAnyChanges) {
  const auto tree = newElement("tree");
  std::vector<std::pair<std::string, std::string>> model;
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t range) {
    // A fixed seed repeats the same steps in every run of a build, so a failure can be reproduced.
    // The multiplication wraps at 32 bits, and the upper half is used because the low bits of such
    // a generator repeat after few steps.
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  for (int step = 0; step < 3000; ++step) {
    // Gives eight names, four short ones and four of 21 characters, so duplicates are frequent and
    // both lengths of name occur.
    const auto name = concat(next(2) == 0 ? "n" : std::string(20, 'x'), next(4));
    const auto text = concat(step);
    // Finds the first entry of that name, as replaceText and removeChild also act on the first.
    // The iterator is used before the list changes, since growing it could invalidate the
    // iterator.
    const auto same = std::ranges::find(model, name, &std::pair<std::string, std::string>::first);
    // Two of the four values append and one removes, so the tree tends to grow and the changes
    // reach ever longer lists.
    switch (next(4)) {
      case 0:
      case 1:
        tree.appendText(name, text);
        model.emplace_back(name, text);
        break;
      case 2:
        tree.replaceText(name, text);
        if (same != model.end()) {
          same->second = text;
        } else {
          model.emplace_back(name, text);
        }
        break;
      default:
        // When the name is absent, neither the tree nor the list changes.
        tree.removeChild(name);
        if (same != model.end()) model.erase(same);
    }
    ASSERT_EQ(tree.hasChildren(), !model.empty());
  }
  std::vector<std::pair<std::string, std::string>> children;
  for (auto child = tree.getFirstChild(); child; child = child.getNextChild()) {
    children.emplace_back(child.getName(), child.textView());
  }
  EXPECT_EQ(children, model);
  const auto copy = tree.cloneElement();
  tree.removeChild(tree.getFirstChild());
  // The copy keeps its first child although the original has just lost its own.
  EXPECT_EQ(copy.getFirstChild().getName(), model.front().first);
}

}  // namespace
}  // namespace pal::test
