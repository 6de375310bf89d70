// The stored class of the object stream target: the shapes saved data is
// made of (a string, an int, a flag, a list held by value and a shared
// pointer to another item, which may nest).
#pragma once

#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

namespace fuzz {

class Item : public Qel::RefCountedObject {
 public:
  void persistTo(Qel::ObjectStreamer& streamer);
  void persistFrom(Qel::ObjectStreamer& streamer);

  Qel::String name;
  int value = 0;
  bool flag = false;
  Qel::List<Qel::String> tags;
  Qel::SmartPtr<Item> next;
};

// The object stream read by the target: one Hash<String,String> and one
// list of items, both held by value.
struct Document {
  Qel::Hash<Qel::String, Qel::String> settings;
  Qel::List<Qel::SmartPtr<Item>> items;
};

void writeDocument(Qel::ObjectStreamer& streamer, const Document& document);
void readDocument(Qel::ObjectStreamer& streamer, Document& document);

}  // namespace fuzz

QEL_DECLARE_STREAMED_CLASS(fuzz::Item)
