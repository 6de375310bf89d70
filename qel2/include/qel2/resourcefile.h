// Resource packs ("QAR" files): ResourceFile reads one as a resource
// provider, ResourceFileCompiler writes one from named streams.
//
// Layout: "QAR", an object-stream header (format byte, archive word, index
// position), one zlib stream per entry, then the index: a zlib-compressed
// object stream holding the list of entries (name, offset, inflated size).
// All integers stand in one byte order; both orders are read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qel2/file.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/refcount.h"
#include "qel2/resource.h"
#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

class ResourceFileEntry {
 public:
  ResourceFileEntry();
  virtual ~ResourceFileEntry();

  const String& getName() const { return m_sName; }
  int getOffset() const { return m_nOffset; }
  int getSize() const { return m_nSize; }
  bool isCompressed() const { return m_bCompressed; }

  void persistTo(ObjectStreamer& streamer);
  void persistFrom(ObjectStreamer& streamer);

 private:
  friend class ResourceFileCompiler;

  String m_sName;
  int32_t m_nOffset = 0;
  int32_t m_nSize = 0;
  bool m_bCompressed = false;
};

class ResourceFile : public ResourceProvider {
 public:
  // Opens the pack and loads its index. A missing file raises
  // FileAccessException; a damaged pack raises FatalErrorException.
  explicit ResourceFile(const char* path);
  ~ResourceFile() override;

  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  bool hasResource(const String& name) override;
  int findFirstResource(const char* const* names, const char* const* lowered, int count) override;
  // A new resource with the entry's inflated bytes, on every call. The
  // entry's data is read to its end and checked: data that fails its check
  // or runs past the entry's size raises FatalErrorException naming it.
  Resource* getResource(const String& name) override;
  // The lower-cased names.
  List<String> getResourceNames() override;
  String getResourcePath(const String& name) override;

  // A new list owned by the caller; the entries stay owned by the pack.
  virtual List<ResourceFileEntry*>* getEntries();
  // The entry's inflated length.
  virtual int getResourceSize(const String& name);

  // Every entry of the index in stored order, also those that a later entry
  // of the same name (without regard to letter case) hides from the name
  // table. A new list owned by the caller; the entries stay owned by the pack.
  List<ResourceFileEntry*>* getIndexEntries();

  // Largest piece that readEntry hands over at once.
  static constexpr int kPieceSize = 65536;
  // Called with each piece of an entry's inflated bytes, in order.
  using PieceSink = std::function<void(const void* bytes, int size)>;
  // Streams the inflated bytes of an entry of this pack to sink in pieces of
  // at most kPieceSize bytes, then checks the entry's data to its end. Data
  // that is damaged, cut short or longer than the entry's size raises
  // FatalErrorException naming the entry, possibly after some pieces.
  void readEntry(const ResourceFileEntry* entry, const PieceSink& sink);
  // Whether the pack holds its reading buffers and zlib state: made by a
  // read, let go when another pack reads.
  bool holdsReadBuffers() const;

 private:
  class Inflater;

  void loadIndex();
  [[noreturn]] void throwCorrupt(const char* where, const ResourceFileEntry* entry, const char* why);

  File* m_pStream = nullptr;
  Hash<String, ResourceFileEntry*> m_entries;
  // Every entry made from the index, once each, in stored order; owned.
  std::vector<ResourceFileEntry*> m_index;
  // One inflater and one input buffer for every entry read (see
  // holdsReadBuffers).
  std::unique_ptr<Inflater> m_pInflater;
};

class ResourceFileCompiler : public RefCountedObject {
 public:
  // out must be writable but not readable and support tell and seek; it
  // stands at its start when begin is called.
  explicit ResourceFileCompiler(SmartPtr<Stream> out);
  ~ResourceFileCompiler() override;

  // zlib level for the entries added next: 0 to 9, or -1 for 9.
  void setCompressionLevel(int level);
  // Writes the header. Calls come in the order begin, addStream for each
  // entry, finish; others raise BadStateException.
  void begin();
  // Adds the whole contents of source (read from its position, which must be
  // its start) under name; returns the compressed bytes written. A source
  // that delivers fewer bytes than its size raises ResourceException and adds
  // nothing.
  int addStream(Stream* source, const String& name);
  // Writes the index and the header's index position.
  void finish();

 private:
  enum State { kMade, kBegun, kFinished };
  class Deflater;

  SmartPtr<Stream> m_pOut;
  // One deflater and one set of buffers for every entry of the pack.
  std::unique_ptr<Deflater> m_pDeflater;
  List<ResourceFileEntry*> m_entries;
  int m_nHeaderPosition = 0;
  int m_nCompressionLevel = 9;
  State m_eState = kMade;
};

}  // namespace Qel

QEL_DECLARE_STREAMED_CLASS(Qel::ResourceFileEntry)
