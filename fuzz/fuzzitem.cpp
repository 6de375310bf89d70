/*
 * Streams an item or a whole document field by field; nothing here marks which field is which, so
 * each reader must take the fields in the order its writer put them.
 */
#include "fuzzitem.h"

#include "qel2/containerstore.h"

QEL_DEFINE_STREAMED_CLASS(fuzz::Item)

namespace fuzz {

void Item::persistTo(Qel::ObjectStreamer& streamer) {
  Qel::persistTo(streamer, name);
  streamer.writeInt(value);
  streamer.writeBool(flag);
  Qel::persistTo(streamer, tags);
  Qel::persistTo(streamer, next);
}

void Item::persistFrom(Qel::ObjectStreamer& streamer) {
  Qel::persistFrom(streamer, name);
  streamer.readInt(value);
  streamer.readBool(flag);
  Qel::persistFrom(streamer, tags);
  Qel::persistFrom(streamer, next);
}

void writeDocument(Qel::ObjectStreamer& streamer, const Document& document) {
  Qel::persistTo(streamer, document.settings);
  Qel::persistTo(streamer, document.items);
}

void readDocument(Qel::ObjectStreamer& streamer, Document& document) {
  // Swapped with the next read, the list of items would be read from the hash's data.
  Qel::persistFrom(streamer, document.settings);
  Qel::persistFrom(streamer, document.items);
}

}  // namespace fuzz
