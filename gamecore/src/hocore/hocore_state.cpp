// The saved state of a scene: the scene part and the global part written as
// object streams, escaped into text in an HOSaveData record, and read back
// into a scene that was loaded but not built.
#include <memory>
#include <vector>

#include <qel2/memstream.h>

#include "core/applog.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::ObjectStreamer;
using Qel::SmartPtr;
using Qel::String;

namespace {

// 3: items and groups by name, so that a script changed since keeps what it
// still has; before, in the script's order.
constexpr int kSceneVersion = 3;
// Compared with the version found in a record: from 3 on, persistFrom goes through stillKnown,
// readNamedItems and readNamedGroups, while older records take the loops in script order.
constexpr int kNamedVersion = 3;
// Each of these values is written ahead of a section and compared again on loading, so a section
// that read too few or too many bytes is caught at the next boundary. Changing a value makes
// existing records unreadable.
constexpr uint32_t kStart = 0xAA55AA55u;
constexpr uint32_t kConditions = 0x12345678u;
constexpr uint32_t kItems = 0xF00D1234u;
constexpr uint32_t kSceneItems = 0x0C0FFEE0u;
constexpr uint32_t kGroups = 0xBEEFD00Du;
constexpr uint32_t kEmitters = 0x12344321u;
constexpr uint32_t kQueue = 0xFE0FE0E5u;
constexpr uint32_t kSamples = 0xF0F0D00Du;

// A read-only view whose reads never come short: a saved state that ends
// early is damaged, not padded with zeros.
class StrictReader : public Qel::MemStream {
 public:
  StrictReader(const void* bytes, int count) : Qel::MemStream(bytes, count) {}
  // Throws after the base class has copied what there was, so the buffer may be partly filled when
  // the exception leaves.
  int read(int size, void* buffer) override {
    int got = Qel::MemStream::read(size, buffer);
    if (got < size) QTHROW(Qel::BadStreamFormatException, "Saved state ends early");
    return got;
  }
};

void writeCheckpoint(ObjectStreamer& s, uint32_t value) { s.writeULong(value); }

// Consumes the value as well as comparing it, so each call must match one writeCheckpoint at the
// same place in the stream.
void checkpoint(ObjectStreamer& s, uint32_t expected) {
  uint32_t got = 0;
  s.readULong(got);
  if (got != expected)
    QTHROWF(Qel::FatalErrorException, "Wrong checkpoint - expected 0x%08X, got 0x%08X", expected, got);
}

// Skips the single 0 that the writer puts before each streamed list or hash. The value is not
// looked at; reading it only keeps the position right. The item and group tables, written with a
// count, have no such byte.
void readMarker(ObjectStreamer& s) {
  char marker = 0;
  s.readChar(marker);
}

// Keeps the order of the list. Names are enough for the scene list and the queue, because the
// state of the items is written once, in the item section.
List<String> itemNames(const List<SmartPtr<HOItem>>& items) {
  List<String> out;
  for (int i = 0; i < items.size(); ++i) out.add(items[i]->sName);
  return out;
}

// Each entry takes at least one byte, so a count above the bytes left can't be true: 500 entries
// with 120 bytes left throws before the loop starts. A negative number of bytes left switches off
// only that upper limit.
int readTableSize(ObjectStreamer& s, const char* what) {
  int count = 0;
  s.readInt(count);
  const int left = s.getStream()->remainingBytes();
  if (count < 0 || (left >= 0 && count > left)) QTHROWF(Qel::BadStreamFormatException, "Scene Load:: Bad %s table", what);
  return count;
}


// The text of the record, un-escaped, read through a strict view.
template <class F>
void readRecord(HOSaveData& data, F body) {
  // Declared before the view and the streamer, so it is destroyed after them; the view reads from
  // this buffer.
  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(data.sState.getChars()));
  StrictReader view(bytes->getData(), bytes->size());
  ObjectStreamer streamer(&view, false);
  body(streamer);
}

// The stream written by body, escaped; the record changes only once it is
// whole.
template <class F>
void writeRecord(HOSaveData& data, F body) {
  auto* bytes = new Qel::MemStream();
  ObjectStreamer streamer(bytes, true);
  body(streamer);
  String text = Qel::escapeBytes(bytes->getData(), bytes->size());
  data.sState = text;
  data.bStored = true;
}

}  // namespace

// --- records ---

void HiddenObjectCore::saveState(HOSaveData& data) {
  QTRACE();
  writeRecord(data, [this](ObjectStreamer& s) { persistTo(s); });
}

// persistFrom applies the sections as it reads them, so an exception part way leaves the earlier
// ones applied and onFinishedLoading uncalled.
void HiddenObjectCore::restoreState(HOSaveData& data) {
  QTRACE();
  readRecord(data, [this](ObjectStreamer& s) { persistFrom(s); });
  onFinishedLoading();
}

// Needs a record other than the one given to saveState: writeRecord replaces the whole text, so of
// two parts written to one record only the later would remain.
void HiddenObjectCore::storeToSaveData(HOSaveData& data) {
  QTRACE();
  writeRecord(data, [this](ObjectStreamer& s) { persistGlobalTo(s); });
}

// Run after the scene part, this carries a bag item that is already placed in the scene. The other
// way round, placeSavedItems throws when a scene item is found in the bag.
void HiddenObjectCore::restoreFromSaveData(HOSaveData& data) {
  QTRACE();
  readRecord(data, [this](ObjectStreamer& s) { persistGlobalFrom(s); });
}

// --- scene part ---

void HiddenObjectCore::persistTo(ObjectStreamer& s) {
  // The sections have no lengths, so persistFrom must read the same fields in the same order. A
  // field added here needs a higher kSceneVersion and a version test there, as m_bScopeEffect has.
  QTRACE();
  writeCheckpoint(s, kStart);
  s.writeInt(kSceneVersion);
  s.writeInt(m_nBusy);
  s.writeBool(m_bScopeEffect);
  // An empty name stands for nothing held, and persistFrom tests the length to tell the two apart.
  s.writeString(m_pCurrentItem ? m_pCurrentItem->sName : String());
  writeCheckpoint(s, kConditions);
  s.writeChar(0);
  m_lConditions.persistTo(s);
  writeCheckpoint(s, kItems);
  s.writeInt(m_lItems.size());
  for (int i = 0; i < m_lItems.size(); ++i) {
    // The name goes ahead of the item's own data so that the reader can find the matching item
    // before it reads the rest.
    s.writeString(m_lItems[i]->sName);
    m_lItems[i]->persistTo(s);
  }
  writeCheckpoint(s, kSceneItems);
  s.writeChar(0);
  itemNames(m_lSceneItems).persistTo(s);
  writeCheckpoint(s, kGroups);
  s.writeInt(m_lGroups.size());
  for (int i = 0; i < m_lGroups.size(); ++i) {
    s.writeString(m_lGroups[i]->sName);
    m_lGroups[i]->persistTo(s);
  }
  writeCheckpoint(s, kEmitters);
  s.writeChar(0);
  m_hEmitters.persistTo(s);
  writeCheckpoint(s, kQueue);
  s.writeChar(0);
  itemNames(m_lQueue).persistTo(s);
  writeCheckpoint(s, kSamples);
  s.writeChar(0);
  // Only the names are kept, so after a load each loop begins anew. One-shot samples and random
  // groups are not written here.
  List<String> looping;
  for (int i = 0; i < m_lLoopingSamples.size(); ++i) looping.add(m_lLoopingSamples[i]->getName());
  looping.persistTo(s);
  s.writeBool(m_bEnded);
  s.writeInt(m_nFoundCount);
}

// Works in two passes: every name is looked up and checked before the first item is added, so a
// duplicate throws with the scene's lists still unchanged. duplicateFormat must hold exactly one
// %s, for the name.
void HiddenObjectCore::placeSavedItems(const List<String>& names, const char* duplicateFormat) {
  QTRACE();
  List<SmartPtr<HOItem>> items;
  for (int i = 0; i < names.size(); ++i) {
    SmartPtr<HOItem> item = m_hItems.get(names[i]);
    // An item placed twice would stand twice in the scene's lists.
    if (items.containsValue(item) || m_hSceneItems.hasKey(item->sName) || m_hInventory.hasKey(item->sName))
      QTHROWF(Qel::FatalErrorException, duplicateFormat, names[i].getChars());
    items.add(item);
  }
  for (int i = 0; i < items.size(); ++i) {
    SmartPtr<HOItem> item = items[i];
    // The item goes through addItemToScene as RESTORING instead of HIDDEN. Its saved state is put
    // back before setItemShown, so the item ends up placed, hidden and not shown.
    if (item->nState == HO_STATE_HIDDEN) {
      item->nState = HO_STATE_RESTORING;
      addItemToScene(item);
      item->nState = HO_STATE_HIDDEN;
      setItemShown(item, false);
    } else {
      addItemToScene(item);
    }
  }
}

// The order of the sections matters: item states are read before the items are placed, since
// placing looks at nState, and the queue is merged after placing, since that may have queued items
// itself.
void HiddenObjectCore::persistFrom(ObjectStreamer& s) {
  QTRACE();
  checkpoint(s, kStart);
  int version = 0;
  s.readInt(version);
  s.readInt(m_nBusy);
  // Records before version 2 have no such flag. Nothing may be read for them, as the held item's
  // name follows directly.
  m_bScopeEffect = false;
  if (version >= 2) s.readBool(m_bScopeEffect);
  const bool named = version >= kNamedVersion;
  String held;
  s.readString(held);
  // Passes the one name through stillKnown to get its log line. An unknown name becomes empty, and
  // the load goes on with nothing held.
  if (named && held.length() > 0 && stillKnown(List<String>(held), "The held item").isEmpty()) held = String();
  // The scene may already have a cursor sprite from before the load; it must leave the scene
  // before the pointer to it is dropped or replaced.
  if (m_pCursorSprite) {
    removeSprite(m_pCursorSprite);
    m_pCursorSprite = SmartPtr<Sprite>();
  }
  m_pCurrentItem = SmartPtr<HOItem>();
  if (held.length() > 0) {
    // Held as setCurrentItem holds it, without its "Select".
    SmartPtr<HOItem> item = m_hItems.get(held);
    // The item's own icon comes first, then the image of its sprite. With neither there is nothing
    // to show at the pointer, and the load stops.
    SmartPtr<Image> icon = item->pIcon ? item->pIcon : (item->pSprite ? item->pSprite->getImage() : SmartPtr<Image>());
    if (!icon) QTHROWF(Qel::FatalErrorException, "Scene Load:: Held item '%s' has no picture", held.getChars());
    m_pCurrentItem = item;
    m_pCursorSprite = makeCursorSprite(item, icon);
    // The cursor sprite takes the place of the system pointer; onUpdate moves it to the mouse
    // point.
    GameMode::getApp()->showCursor(false);
  }

  checkpoint(s, kConditions);
  readMarker(s);
  m_lConditions.persistFrom(s);

  checkpoint(s, kItems);
  // Stays empty for records before version 3, so placeNewItems then has nothing to do.
  List<SmartPtr<HOItem>> unsaved;
  if (named) {
    unsaved = readNamedItems(s);
  } else {
    // These records have neither names nor a count, so each item takes the next data in turn. This
    // works only while the script has the same items in the same order.
    for (int i = 0; i < m_lItems.size(); ++i) {
      Qel::TraceFrame::setNote(m_lItems[i]->sName.getChars());
      m_lItems[i]->persistFrom(s);
    }
  }

  checkpoint(s, kSceneItems);
  readMarker(s);
  List<String> sceneNames;
  sceneNames.persistFrom(s);
  if (named) sceneNames = stillKnown(sceneNames, "The scene's list");
  // Checked before anything is placed, so that a misread name list is noticed while the scene's
  // lists are still untouched.
  checkpoint(s, kGroups);
  placeSavedItems(sceneNames, "Duplicate item Id: %s");
  // Must follow placeSavedItems, because items already in m_hSceneItems are skipped as not new.
  placeNewItems(unsaved);
  if (named) {
    readNamedGroups(s);
  } else {
    for (int i = 0; i < m_lGroups.size(); ++i) m_lGroups[i]->persistFrom(s);
  }
  checkpoint(s, kEmitters);

  readMarker(s);
  readEmitters(s);

  checkpoint(s, kQueue);
  readMarker(s);
  List<String> queueNames;
  queueNames.persistFrom(s);
  if (named) queueNames = stillKnown(queueNames, "The queue");
  checkpoint(s, kSamples);
  // The saved queue first, so that its head's interrupted command is the
  // one restarted; then the placed items' "Add".
  List<SmartPtr<HOItem>> queue;
  // A saved queue of A, B, A and a present queue of B, C give A, B, C: the first mention of an
  // item decides its place.
  for (int i = 0; i < queueNames.size(); ++i) {
    SmartPtr<HOItem> item = m_hItems.get(queueNames[i]);
    if (!queue.containsValue(item)) queue.add(item);
  }
  for (int i = 0; i < m_lQueue.size(); ++i)
    if (!queue.containsValue(m_lQueue[i])) queue.add(m_lQueue[i]);
  m_lQueue = queue;

  readMarker(s);
  List<String> looping;
  looping.persistFrom(s);
  for (int i = 0; i < looping.size(); ++i) {
    SmartPtr<SoundSample> sample(new SoundSample(looping[i].getChars()));
    m_lLoopingSamples.add(sample);
    sample->playLooped();
  }
  s.readBool(m_bEnded);
  s.readInt(m_nFoundCount);
}

// Keeps the order and any repeats of the names. The list argument is the start of the log
// sentence, such as "The queue".
List<String> HiddenObjectCore::stillKnown(const List<String>& names, const char* list) {
  List<String> out;
  for (int i = 0; i < names.size(); ++i) {
    if (m_hItems.hasKey(names[i]))
      out.add(names[i]);
    else
      logPrintf("Scene Load:: %s names '%s', which the script no longer has; skipped\n", list, names[i].getChars());
  }
  return out;
}

// Reads every saved item by name and returns the script's items that the record lacks. With lamp,
// key and rope in the script and lamp, rope and saw in the record, saw is read and dropped, and
// key is returned.
List<SmartPtr<HOItem>> HiddenObjectCore::readNamedItems(ObjectStreamer& s) {
  QTRACE();
  const int count = readTableSize(s, "item");
  List<String> read;
  for (int i = 0; i < count; ++i) {
    String name;
    s.readString(name);
    if (read.containsValue(name)) QTHROWF(Qel::FatalErrorException, "Scene Load:: Item '%s' saved twice", name.getChars());
    read.add(name);
    Qel::TraceFrame::setNote(name.getChars());
    SmartPtr<HOItem> item = m_hItems.hasKey(name) ? m_hItems.get(name) : SmartPtr<HOItem>();
    if (!item) {
      logPrintf("Scene Load:: saved item '%s' is no longer in the script; skipped\n", name.getChars());
      // The data of a vanished item has no stored length, so it must be read by a real item to
      // reach the next entry. This one is not entered in m_lItems or m_hItems here.
      item = createItem();
      item->sName = name;
    }
    item->persistFrom(s);
  }
  List<SmartPtr<HOItem>> unsaved;
  for (int i = 0; i < m_lItems.size(); ++i)
    if (!read.containsValue(m_lItems[i]->sName)) unsaved.add(m_lItems[i]);
  return unsaved;
}

void HiddenObjectCore::readNamedGroups(ObjectStreamer& s) {
  QTRACE();
  const int count = readTableSize(s, "group");
  // Groups need not have names of their own: the n-th of a name is the
  // n-th of that name in the script.
  List<SmartPtr<HOGroup>> read;
  for (int i = 0; i < count; ++i) {
    String name;
    s.readString(name);
    SmartPtr<HOGroup> group;
    // Takes the first group of that name not yet in read. With two script groups of one name and
    // three saved, the third saved one gets a temporary group that only consumes its data.
    for (int g = 0; g < m_lGroups.size() && !group; ++g)
      if (m_lGroups[g]->sName == name && !read.containsValue(m_lGroups[g])) group = m_lGroups[g];
    if (!group) {
      logPrintf("Scene Load:: saved group '%s' is no longer in the script; skipped\n", name.getChars());
      group = createGroup();
      group->sName = name;
    }
    read.add(group);
    group->persistFrom(s);
  }
}

// Places script items that are newer than the record. An item whose group is neither starting nor
// fixed is left out, and so is a hidden object of a starting, non-fixed group when m_nPoolSize is
// 0.
void HiddenObjectCore::placeNewItems(const List<SmartPtr<HOItem>>& items) {
  QTRACE();
  for (int i = 0; i < items.size(); ++i) {
    SmartPtr<HOItem> item = items[i];
    if (item->nClass == HO_INVENTORY || !item->pGroup || m_hSceneItems.hasKey(item->sName)) continue;
    const bool starting = item->pGroup->bStarting;
    const bool fixed = m_lFixedGroups.containsValue(item->pGroup);
    logPrintf("Scene Load:: item '%s' is new in the script\n", item->sName.getChars());
    // A negative m_nPoolSize means no draw takes place, so all of a starting group goes in. With a
    // pool of 5, only items that are not hidden objects take this branch.
    if (starting && (m_nPoolSize < 0 || item->nClass != HO_HIDDENOBJECT)) {
      addItemToScene(item);
    } else if (fixed) {
      addItemToScene(item);
      if (!starting) setItemShown(item, false);
    } else if (starting && m_nPoolSize > 0) {
      // Not drawn: the saved draw stands.
      addItemToScene(item);
      // Set after addItemToScene, which therefore still sees the item's original state.
      item->nState = HO_STATE_NOTTOFIND;
    }
  }
}

// Reads the table by hand, entry by entry, into local owners. Only when all of it has been checked
// is m_hEmitters replaced, so an exception leaves the old emitters in place and frees the new
// ones.
void HiddenObjectCore::readEmitters(ObjectStreamer& s) {
  QTRACE();
  unsigned char tag = 0;
  s.readUChar(tag);
  if (tag != Qel::kTagHash) QTHROW(Qel::BadStreamFormatException, "Scene Load:: Bad emitter table");
  int count = s.readVarInt();
  int left = s.getStream()->remainingBytes();
  if (count < 0 || (left >= 0 && count > left))
    QTHROW(Qel::BadStreamFormatException, "Scene Load:: Bad emitter table");
  std::vector<std::unique_ptr<HOParticleEmitter>> read;
  List<String> names;
  for (int i = 0; i < count; ++i) {
    String name;
    s.readString(name);
    if (names.containsValue(name))
      QTHROWF(Qel::FatalErrorException, "Scene Load:: Duplicate emitter: %s", name.getChars());
    char form = 0;
    s.readChar(form);
    if (form != Qel::kObjectNew)
      QTHROWF(Qel::FatalErrorException, "Scene Load:: Emitter '%s' is not stored in place", name.getChars());
    // Read only to move past it; the emitters are kept by name.
    uint32_t id = 0;
    s.readULong(id);
    std::unique_ptr<HOParticleEmitter> emitter(new HOParticleEmitter());
    emitter->persistFrom(s);
    if (emitter->nLayer < -MAX_SCRIPT_LAYER || emitter->nLayer > MAX_SCRIPT_LAYER)
      QTHROWF(Qel::FatalErrorException, "Scene Load:: Emitter '%s' layer %d out of range", name.getChars(),
              emitter->nLayer);
    names.add(name);
    read.push_back(std::move(emitter));
  }
  m_hEmitters.deleteAll();
  // The table owns its emitters from here on; cmdRemoveParticleEmitter deletes what it takes out.
  for (size_t i = 0; i < read.size(); ++i) m_hEmitters.set(names[static_cast<int>(i)], read[i].release());
  for (int i = 0; i < names.size(); ++i) m_hEmitters.get(names[i])->start(this);
}

// --- global part ---

void HiddenObjectCore::persistGlobalTo(ObjectStreamer& s) {
  QTRACE();
  writeCheckpoint(s, kStart);
  s.writeChar(0);
  // The bag with the things carried for other scenes, each where it was read.
  List<String> names = itemNames(m_lInventory);
  // Puts each carried name behind its nearest saved predecessor still listed, or at the front if
  // there is none. For a saved bag A, X, B, Y with X and Y carried, A and B in the bag give A, X,
  // B, Y; once A is used up, the result is X, B, Y.
  for (int i = 0; i < m_lSavedBag.size(); ++i) {
    const String& name = m_lSavedBag[i];
    // A name that isn't carried was this scene's own: it is either in names already or has left
    // the bag, and must not come back.
    if (!m_lCarriedItems.containsValue(name) || names.containsValue(name)) continue;
    int at = 0;
    for (int j = i - 1; j >= 0 && at == 0; --j)
      if (names.containsValue(m_lSavedBag[j])) at = names.indexOf(m_lSavedBag[j]) + 1;
    names.insert(at, name);
  }
  names.persistTo(s);
  s.writeChar(0);
  Qel::Hash<String, int> counts(97);
  counts.addAll(m_hCarriedCounts);
  List<String> counted = counts.getKeys();
  // A carried name that has since entered this scene's bag loses its old count, so that only
  // m_hInventoryCounts speaks for it.
  for (int i = 0; i < counted.size(); ++i)
    if (m_hInventory.hasKey(counted[i])) counts.remove(counted[i]);
  counts.addAll(m_hInventoryCounts);
  counts.persistTo(s);
  s.writeChar(0);
  m_lGlobalConditions.persistTo(s);
}

// Everything is read into locals first, so a damaged record throws before the bag is touched.
void HiddenObjectCore::persistGlobalFrom(ObjectStreamer& s) {
  QTRACE();
  checkpoint(s, kStart);
  readMarker(s);
  List<String> names;
  names.persistFrom(s);
  readMarker(s);
  Qel::Hash<String, int> counts(97);
  counts.persistFrom(s);
  readMarker(s);
  List<String> conditions;
  conditions.persistFrom(s);

  // The bag is shared by every scene of the case: what this scene can't
  // hold in its own bag (a thing it doesn't know as one of the bag, or
  // placed in the scene already) is carried as it was read, for the scenes
  // that know it. A name listed twice is one thing.
  List<String> bag, carried, saved;
  for (int i = 0; i < names.size(); ++i) {
    const String& name = names[i];
    if (saved.containsValue(name)) continue;
    saved.add(name);
    const bool ours = m_hItems.hasKey(name) && m_hItems.get(name)->nClass == HO_INVENTORY && !m_hSceneItems.hasKey(name);
    (ours ? bag : carried).add(name);
  }
  // The counts are split like the names. With key 3 and coin 2 and only key in the bag, coin 2 is
  // carried and key 3 goes to m_hInventoryCounts.
  Qel::Hash<String, int> carriedCounts(97);
  List<String> counted = counts.getKeys();
  for (int i = 0; i < counted.size(); ++i)
    if (!bag.containsValue(counted[i])) carriedCounts.set(counted[i], counts.get(counted[i]));

  // The old bag must be empty before placeSavedItems runs, as that throws for any name still in
  // m_hInventory.
  m_lInventory.clear();
  m_hInventory.clear();
  m_hInventoryCounts.clear();
  for (int i = 0; i < counted.size(); ++i)
    if (bag.containsValue(counted[i])) m_hInventoryCounts.set(counted[i], counts.get(counted[i]));
  placeSavedItems(bag, "Global Load:: Duplicate item Id: %s");
  m_lGlobalConditions = conditions;
  m_lSavedBag = saved;
  m_lCarriedItems = carried;
  m_hCarriedCounts.clear();
  m_hCarriedCounts.addAll(carriedCounts);
}
