#include "qel2/resourcefile.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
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

// Inflates entries one after the other with one zlib state, one input
// buffer and one output piece. The input buffer remembers which bytes of the
// file it holds, so that an entry that starts among them (the next small
// entry, as a whole pack is read in order) costs no seek and no read. The
// state and the buffers are made on the first read and let go when another
// pack reads: only the pack read last holds them.
class ResourceFile::Inflater {
 public:
  enum Status { kMore, kEnd, kDamaged, kCutShort };
  enum { kInputSize = 65536 };

  explicit Inflater(File* file) : m_pFile(file) { std::memset(&m_zip, 0, sizeof(m_zip)); }
  ~Inflater() {
    std::lock_guard<std::mutex> lock(s_idleMutex);
    if (s_pIdle == this) s_pIdle = nullptr;
    release();
  }

  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Begins a zlib stream at offset in the file; the pack that read last
  // lets its buffers go.
  void start(int offset) {
    QTRACE();
    {
      std::lock_guard<std::mutex> lock(s_idleMutex);
      if (s_pIdle && s_pIdle != this) s_pIdle->release();
      s_pIdle = nullptr;
    }
    if (!m_input) {
      m_input.reset(new unsigned char[kInputSize]);
      m_bufStart = m_bufLength = 0;
    }
    if (!m_bZipReady) {
      std::memset(&m_zip, 0, sizeof(m_zip));
      int nErr = inflateInit(&m_zip);
      if (nErr != Z_OK) QTHROWF(FatalErrorException, "zlib init filed : %d", nErr);
      m_bZipReady = true;
    }
    inflateReset(&m_zip);
    if (offset >= m_bufStart && offset < m_bufStart + m_bufLength) {
      m_zip.next_in = m_input.get() + (offset - m_bufStart);
      m_zip.avail_in = static_cast<uInt>(m_bufStart + m_bufLength - offset);
    } else {
      m_pFile->seek(offset);
      m_bufStart = offset;
      m_bufLength = 0;
      m_zip.next_in = m_input.get();
      m_zip.avail_in = 0;
    }
  }

  // After a read: the buffers stay until another pack reads.
  void finish() {
    std::lock_guard<std::mutex> lock(s_idleMutex);
    s_pIdle = this;
  }

  // Whether the state and the buffers are held.
  bool holdsBuffers() const { return m_input != nullptr || m_bZipReady; }

  // Inflates into out until room bytes are out or the data ends; status
  // says which. Returns the bytes produced.
  int inflateInto(unsigned char* out, int room, Status& status) {
    QTRACE();
    m_zip.next_out = out;
    m_zip.avail_out = static_cast<uInt>(room);
    status = kMore;
    while (m_zip.avail_out > 0) {
      if (m_zip.avail_in == 0) {
        int got = m_pFile->read(kInputSize, m_input.get());
        m_bufStart += m_bufLength;
        m_bufLength = got > 0 ? got : 0;
        if (got <= 0) {
          status = kCutShort;
          break;
        }
        m_zip.next_in = m_input.get();
        m_zip.avail_in = static_cast<uInt>(got);
      }
      int nErr = inflate(&m_zip, Z_NO_FLUSH);
      if (nErr == Z_STREAM_END) {
        status = kEnd;
        break;
      }
      if (nErr != Z_OK) {
        status = kDamaged;
        break;
      }
    }
    return room - static_cast<int>(m_zip.avail_out);
  }

  // After all of an entry's bytes are out: whether its data ends there with
  // its check value matching; nullptr when it does, else what is wrong.
  const char* checkEnd(Status status) {
    QTRACE();
    if (status == kMore) {
      unsigned char extra;
      if (inflateInto(&extra, 1, status) > 0) return "its data holds more than its size";
    }
    return status == kEnd ? nullptr : whatWentWrong(status);
  }

  const char* whatWentWrong(Status status) const {
    if (status == kCutShort) return "its data is cut short";
    if (status == kEnd) return "its data ends before its size";
    return m_zip.msg ? m_zip.msg : "its data is damaged";
  }

  unsigned char* piece() {
    if (!m_piece) m_piece.reset(new unsigned char[kPieceSize]);
    return m_piece.get();
  }

 private:
  void release() {
    if (m_bZipReady) inflateEnd(&m_zip);
    m_bZipReady = false;
    m_input.reset();
    m_piece.reset();
    m_bufStart = m_bufLength = 0;
  }

  // The pack that read last, holding its buffers while no read runs.
  static std::mutex s_idleMutex;
  static Inflater* s_pIdle;

  File* m_pFile;
  z_stream m_zip;
  bool m_bZipReady = false;
  std::unique_ptr<unsigned char[]> m_input;
  std::unique_ptr<unsigned char[]> m_piece;
  // The bytes of the file that the input buffer holds.
  int64_t m_bufStart = 0;
  int64_t m_bufLength = 0;
};

std::mutex ResourceFile::Inflater::s_idleMutex;
ResourceFile::Inflater* ResourceFile::Inflater::s_pIdle = nullptr;

ResourceFile::ResourceFile(const char* path) : m_entries(97) {
  QTRACE();
  PhaseTimer timer("packs");
  // The index is read in pieces of a few KB, entries in pieces of 64 KB.
  m_pStream = new File(path, 1, false);
  try {
    try {
      loadIndex();
      m_pInflater.reset(new Inflater(m_pStream));
    } catch (const FatalErrorException& e) {
      // Several packs are opened at start: say which one is damaged.
      FatalErrorException named(e);
      named.setMessage(String::format("%s in pack '%s'", e.getMessage(), path).getChars());
      throw named;
    }
  } catch (...) {
    m_entries.clear();
    for (ResourceFileEntry* entry : m_index) delete entry;
    m_index.clear();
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
      // The index's data must end here, its check value matching.
      char extra;
      if (zip.read(1, &extra) != 0 || !zip.reachedEnd())
        QTHROW(BadStreamFormatException, "ResourceFile::ResourceFile : the index is cut short or fails its check");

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
  // Hidden entries too: the index lists them.
  m_index = std::move(made);
}

ResourceFile::~ResourceFile() {
  QTRACE();
  m_pInflater.reset();
  delete m_pStream;
  m_pStream = nullptr;
  // Every entry, also those that no name reaches.
  m_entries.clear();
  for (ResourceFileEntry* entry : m_index) delete entry;
  m_index.clear();
}

bool ResourceFile::hasResource(const String& name) {
  QTRACE();
  return m_entries.hasKey(name.lower());
}

int ResourceFile::findFirstResource(const char* const* /*names*/, const char* const* lowered, int count) {
  QTRACE();
  for (int i = 0; i < count; ++i)
    if (m_entries.findText(lowered[i])) return i;
  return -1;
}

Resource* ResourceFile::getResource(const String& name) {
  QTRACE();
  TraceFrame::setNote(name.getChars());
  PhaseTimer timer("unpack");
  ResourceFileEntry* pEntry = m_entries.get(name.lower());
  QASSERT(pEntry);
  int nSize = pEntry->getSize();
  QASSERT(nSize >= 0);
  std::unique_ptr<unsigned char[]> pData(new (std::nothrow) unsigned char[nSize > 0 ? nSize : 1]);
  QASSERT(pData);
  m_pInflater->start(pEntry->getOffset());
  Inflater::Status status;
  int nRead = m_pInflater->inflateInto(pData.get(), nSize, status);
  QASSERT(nRead == nSize);
  if (const char* why = m_pInflater->checkEnd(status)) throwCorrupt("ResourceFile::getResource", pEntry, why);
  m_pInflater->finish();
  return new Resource(nSize, pData.release(), true);
}

bool ResourceFile::holdsReadBuffers() const { return m_pInflater && m_pInflater->holdsBuffers(); }

void ResourceFile::readEntry(const ResourceFileEntry* entry, const PieceSink& sink) {
  QTRACE();
  QASSERT(entry);
  TraceFrame::setNote(entry->getName().getChars());
  PhaseTimer timer("unpack");
  m_pInflater->start(entry->getOffset());
  unsigned char* piece = m_pInflater->piece();
  int left = entry->getSize();
  Inflater::Status status = Inflater::kMore;
  while (left > 0 && status == Inflater::kMore) {
    int n = m_pInflater->inflateInto(piece, left < kPieceSize ? left : kPieceSize, status);
    if (n > 0) sink(piece, n);
    left -= n;
  }
  if (left > 0) throwCorrupt("ResourceFile::readEntry", entry, m_pInflater->whatWentWrong(status));
  if (const char* why = m_pInflater->checkEnd(status)) throwCorrupt("ResourceFile::readEntry", entry, why);
  m_pInflater->finish();
}

void ResourceFile::throwCorrupt(const char* where, const ResourceFileEntry* entry, const char* why) {
  QTRACE();
  QTHROWF(FatalErrorException, "%s : entry '%s' is corrupt (%s)", where, entry->getName().getChars(), why);
}

List<ResourceFileEntry*>* ResourceFile::getIndexEntries() {
  QTRACE();
  List<ResourceFileEntry*>* list = new List<ResourceFileEntry*>();
  for (ResourceFileEntry* entry : m_index) list->add(entry);
  return list;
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

// Deflates the entries one after the other with one zlib state (reset for
// each entry) and one pair of buffers.
class ResourceFileCompiler::Deflater {
 public:
  enum { kOutputSize = 65536 };

  Deflater() : m_input(new unsigned char[kCopyBlock]), m_output(new unsigned char[kOutputSize]) {
    std::memset(&m_zip, 0, sizeof(m_zip));
  }
  ~Deflater() {
    if (m_level >= 0) deflateEnd(&m_zip);
  }

  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Begins a zlib stream at level (0 to 9).
  void start(int level) {
    QTRACE();
    if (level == m_level) {
      deflateReset(&m_zip);
      return;
    }
    if (m_level >= 0) deflateEnd(&m_zip);
    m_level = -1;
    std::memset(&m_zip, 0, sizeof(m_zip));
    int nErr = deflateInit(&m_zip, level);
    if (nErr != Z_OK) QTHROWF(FatalErrorException, "zlib init filed : %d", nErr);
    m_level = level;
  }

  unsigned char* input() { return m_input.get(); }

  // Deflates size bytes of the input buffer, or with finish the rest of the
  // stream, writing what comes out to out.
  void deflateTo(Stream* out, int size, bool finish, const String& name) {
    QTRACE();
    m_zip.next_in = m_input.get();
    m_zip.avail_in = static_cast<uInt>(size);
    for (;;) {
      m_zip.next_out = m_output.get();
      m_zip.avail_out = kOutputSize;
      int nErr = deflate(&m_zip, finish ? Z_FINISH : Z_NO_FLUSH);
      int produced = kOutputSize - static_cast<int>(m_zip.avail_out);
      if (produced > 0) out->write(produced, m_output.get());
      if (nErr == Z_STREAM_END) return;
      if (nErr != Z_OK && !(nErr == Z_BUF_ERROR && produced > 0))
        QTHROWF(FatalErrorException, "ResourceFileCompiler::addStream : nErr = %d deflating '%s'", nErr,
                name.getChars());
      // Without finishing, deflate stops early only when the output is full.
      if (!finish && m_zip.avail_out > 0) return;
    }
  }

 private:
  z_stream m_zip;
  int m_level = -1;
  std::unique_ptr<unsigned char[]> m_input;
  std::unique_ptr<unsigned char[]> m_output;
};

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
  // The levels the compressed stream takes.
  int nLevel = m_nCompressionLevel == -1 ? getDefaultCompressionLevel() : m_nCompressionLevel;
  QASSERT(nLevel >= 0);
  QASSERT(nLevel <= 9);
  if (!m_pDeflater) m_pDeflater.reset(new Deflater());
  m_pDeflater->start(nLevel);

  ResourceFileEntry* entry = new ResourceFileEntry();
  entry->m_sName = name;
  entry->m_nOffset = start;
  entry->m_nSize = size;
  entry->m_bCompressed = true;
  ListNode<ResourceFileEntry*>* node = m_entries.add(entry);

  // The bytes written before a failure stay in the pack, reached by no entry.
  int copied = 0;
  try {
    while (copied < size) {
      int want = size - copied < kCopyBlock ? size - copied : kCopyBlock;
      int got = source->read(want, m_pDeflater->input());
      if (got <= 0) break;
      m_pDeflater->deflateTo(m_pOut.get(), got, false, name);
      copied += got;
    }
    if (copied == size) m_pDeflater->deflateTo(m_pOut.get(), 0, true, name);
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
