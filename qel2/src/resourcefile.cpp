#include "qel2/resourcefile.h"

#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "qel2/zstream.h"

QEL_DEFINE_STREAMED_CLASS(Qel::ResourceFileEntry)

namespace Qel {

namespace {

constexpr int32_t kLetterMask = 0x00FFFFFF;
// "QAR", version 1.
constexpr int32_t kArchiveLetters = 'Q' | ('A' << 8) | ('R' << 16);
constexpr int32_t kArchiveWord = kArchiveLetters | (1 << 24);
// "RIE", version 1.
constexpr int32_t kEntryLetters = 'R' | ('I' << 8) | ('E' << 16);
constexpr int32_t kEntryWord = kEntryLetters | (1 << 24);

// "QAR", the format byte, the archive word and the index position.
constexpr int kHeaderSize = 12;
// Deflate never packs more than this many bytes into one.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr int kCopyBlock = 65536;

// While an index is read: every entry made, so that none is lost when the
// index turns out damaged halfway through an entry.
std::vector<ResourceFileEntry*>* s_pEntriesMade = nullptr;

}  // namespace

ResourceFileEntry::ResourceFileEntry() {
  QTRACE();
  if (s_pEntriesMade) s_pEntriesMade->push_back(this);
}

ResourceFileEntry::~ResourceFileEntry() {
  QTRACE();
}

void ResourceFileEntry::persistTo(ObjectStreamer& streamer) {
  QTRACE();
  streamer.writeInt(kEntryWord);
  streamer.writeString(m_sName);
  streamer.writeInt(m_nOffset);
  streamer.writeInt(m_nSize);
  streamer.writeBool(m_bCompressed);
}

void ResourceFileEntry::persistFrom(ObjectStreamer& streamer) {
  QTRACE();
  int word = 0;
  streamer.readInt(word);
  if ((word & kLetterMask) != kEntryLetters)
    QTHROWF(BadStreamFormatException, "ResourceFileEntry::persistFrom : bad stream format : %08X, got %08X",
            kEntryLetters, word & kLetterMask);
  int version = word >> 24;
  if (version != 1) QTHROWF(BadStreamFormatException, "ResourceFileEntry::persistFrom : unknown format version %d", version);
  streamer.readString(m_sName);
  streamer.readInt(m_nOffset);
  streamer.readInt(m_nSize);
  streamer.readBool(m_bCompressed);
}

ResourceFile::ResourceFile(const char* path) : m_entries(97) {
  QTRACE();
  m_pStream = new File(path, 1);
  try {
    loadIndex();
  } catch (...) {
    delete m_pStream;
    m_pStream = nullptr;
    throw;
  }
}

void ResourceFile::loadIndex() {
  QTRACE();
  char letters[3] = {0, 0, 0};
  m_pStream->read(3, letters);
  if (letters[0] != 'Q' || letters[1] != 'A' || letters[2] != 'R')
    QTHROW(FatalErrorException, "ResourceFile::ResourceFile : bad header");

  int word = 0;
  int nIdxOff = 0;
  {
    std::unique_ptr<ObjectStreamer> header(new ObjectStreamer(m_pStream, false));
    header->readInt(word);
    if ((word & kLetterMask) != kArchiveLetters) {
      // Perhaps a pack written most significant byte first.
      m_pStream->setByteOrder(false);
      m_pStream->seek(0);
      m_pStream->read(3, letters);
      header.reset();
      header.reset(new ObjectStreamer(m_pStream, false));
      header->readInt(word);
      if ((word & kLetterMask) != kArchiveLetters)
        QTHROWF(FatalErrorException, "ResourceFile::ResourceFile : bad stream format : %08X, got %08X",
                kArchiveLetters, word & kLetterMask);
    }
    int version = word >> 24;
    if (version != 1) QTHROWF(FatalErrorException, "ResourceFile::ResourceFile : unknown format version %d", version);
    header->readInt(nIdxOff);
  }

  std::vector<ResourceFileEntry*> made;
  std::vector<ResourceFileEntry*>* outer = s_pEntriesMade;
  s_pEntriesMade = &made;
  int nDbgStep = 0;
  List<ResourceFileEntry*> entries;
  try {
    try {
      m_pStream->seek(nIdxOff);
      nDbgStep = 1;
      ZStream zip(m_pStream, -1);
      zip.setByteOrder(m_pStream->getByteOrder());
      nDbgStep = 2;
      ObjectStreamer streamer(&zip, false);
      nDbgStep = 3;
      persistFrom(streamer, entries);

      // Every entry must be there and point into the file.
      int64_t fileSize = m_pStream->size();
      for (int i = 0; i < entries.size(); ++i) {
        const ResourceFileEntry* entry = entries[i];
        if (!entry) QTHROW(BadStreamFormatException, "ResourceFile::ResourceFile : null entry in the index");
        int64_t offset = entry->getOffset();
        int64_t size = entry->getSize();
        if (offset < kHeaderSize || offset >= fileSize || size < 0 || size > (fileSize - offset) * kMaxInflateRatio)
          QTHROWF(BadStreamFormatException, "ResourceFile::ResourceFile : entry '%s' lies outside the file",
                  entry->getName().getChars());
      }
      nDbgStep = 4;
    } catch (const Exception& e) {
      // The streamer and the zlib stream are gone by now.
      QTHROWF(FatalErrorException,
              "ResourceFile::ResourceFile : index is corrupt [%s : %s at %s(%d)] nDbgStep = %d nIdxOff = %d",
              e.getClassName(), e.getMessage(), e.getFile(), e.getLine(), nDbgStep, nIdxOff);
    }
    nDbgStep = 5;

    // A later name replaces an earlier one that folds to the same key.
    for (int i = 0; i < entries.size(); ++i) m_entries.set(entries[i]->getName().lower(), entries[i]);
    m_entries.rehash();
  } catch (...) {
    s_pEntriesMade = outer;
    m_entries.clear();
    for (ResourceFileEntry* entry : made) delete entry;
    throw;
  }
  s_pEntriesMade = outer;

  // Entries that no name reaches any more belong to nobody.
  std::unordered_set<ResourceFileEntry*> kept;
  List<ResourceFileEntry*> values = m_entries.getValues();
  for (int i = 0; i < values.size(); ++i) kept.insert(values[i]);
  for (ResourceFileEntry* entry : made)
    if (!kept.count(entry)) delete entry;
}

ResourceFile::~ResourceFile() {
  QTRACE();
  delete m_pStream;
  m_pStream = nullptr;
  m_entries.deleteAll();
}

bool ResourceFile::hasResource(const String& name) {
  QTRACE();
  return m_entries.hasKey(name.lower());
}

Resource* ResourceFile::getResource(const String& name) {
  QTRACE();
  TraceFrame::setNote(name.getChars());
  ResourceFileEntry* pEntry = m_entries.get(name.lower());
  QASSERT(pEntry);
  int nSize = pEntry->getSize();
  QASSERT(nSize >= 0);
  std::unique_ptr<unsigned char[]> pData(new (std::nothrow) unsigned char[nSize > 0 ? nSize : 1]);
  QASSERT(pData);
  m_pStream->seek(pEntry->getOffset());
  int nRead = 0;
  {
    std::unique_ptr<ZStream> pZip(new (std::nothrow) ZStream(m_pStream, -1));
    QASSERT(pZip);
    nRead = pZip->read(nSize, pData.get());
  }
  QASSERT(nRead == nSize);
  return new Resource(nSize, pData.release(), true);
}

List<String> ResourceFile::getResourceNames() {
  QTRACE();
  return m_entries.getKeys();
}

String ResourceFile::getResourcePath(const String& name) {
  QTRACE();
  return name;
}

List<ResourceFileEntry*>* ResourceFile::getEntries() {
  QTRACE();
  return new List<ResourceFileEntry*>(m_entries.getValues());
}

int ResourceFile::getResourceSize(const String& name) {
  QTRACE();
  return m_entries.get(name.lower())->getSize();
}

ResourceFileCompiler::ResourceFileCompiler(SmartPtr<Stream> out) : m_pOut(out) {
  QTRACE();
}

ResourceFileCompiler::~ResourceFileCompiler() {
  QTRACE();
  // Entries of a pack that was never finished are ours to free.
  m_entries.deleteAll();
}

void ResourceFileCompiler::setCompressionLevel(int level) {
  QTRACE();
  m_nCompressionLevel = level;
}

void ResourceFileCompiler::begin() {
  QTRACE();
  if (m_eState != kMade) QTHROW(BadStateException, "ResourceFileCompiler::begin : the pack was already begun");
  m_pOut->write(3, "QAR");
  m_nHeaderPosition = m_pOut->tell();
  {
    ObjectStreamer header(m_pOut.get(), false);
    header.writeInt(kArchiveWord);
    header.writeInt(0);
  }
  m_eState = kBegun;
}

int ResourceFileCompiler::addStream(Stream* source, const String& name) {
  QTRACE();
  if (m_eState == kMade) QTHROW(BadStateException, "ResourceFileCompiler::addStream : begin was not called");
  if (m_eState == kFinished) QTHROW(BadStateException, "ResourceFileCompiler::addStream : the pack is finished");
  QASSERT(source);
  int start = m_pOut->tell();
  if (start < 0) QTHROW(ResourceException, "ResourceFileCompiler::addStream : the pack is too large");
  int size = source->size();
  if (size < 0) QTHROWF(ResourceException, "ResourceFileCompiler::addStream : '%s' has no size", name.getChars());

  ResourceFileEntry* entry = new ResourceFileEntry();
  entry->m_sName = name;
  entry->m_nOffset = start;
  entry->m_nSize = size;
  entry->m_bCompressed = true;
  ListNode<ResourceFileEntry*>* node = m_entries.add(entry);

  // The bytes written before a failure stay in the pack, reached by no entry.
  int copied = 0;
  try {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyBlock]);
    ZStream zip(m_pOut.get(), m_nCompressionLevel);
    while (copied < size) {
      int want = size - copied < kCopyBlock ? size - copied : kCopyBlock;
      int got = source->read(want, buffer.get());
      if (got <= 0) break;
      zip.write(got, buffer.get());
      copied += got;
    }
  } catch (...) {
    m_entries.removeNode(node);
    delete entry;
    throw;
  }
  if (copied != size) {
    m_entries.removeNode(node);
    delete entry;
    QTHROWF(ResourceException, "ResourceFileCompiler::addStream : '%s' gave %d of %d bytes", name.getChars(), copied,
            size);
  }
  return m_pOut->tell() - start;
}

void ResourceFileCompiler::finish() {
  QTRACE();
  if (m_eState == kMade) QTHROW(BadStateException, "ResourceFileCompiler::finish : begin was not called");
  if (m_eState == kFinished) QTHROW(BadStateException, "ResourceFileCompiler::finish : the pack is already finished");
  int indexPosition = m_pOut->tell();
  if (indexPosition < 0) QTHROW(ResourceException, "ResourceFileCompiler::finish : the pack is too large");
  {
    ZStream zip(m_pOut.get(), -1);
    // The index stands in the header's byte order.
    zip.setByteOrder(m_pOut->getByteOrder());
    ObjectStreamer streamer(&zip, false);
    persistTo(streamer, m_entries);
  }
  m_pOut->seek(m_nHeaderPosition);
  {
    ObjectStreamer header(m_pOut.get(), false);
    header.writeInt(kArchiveWord);
    header.writeInt(indexPosition);
  }
  m_entries.deleteAll();
  m_eState = kFinished;
}

}  // namespace Qel
