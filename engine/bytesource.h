#pragma once
// What an input reads: a file, or bytes in memory. TextFile and BinaryFile
// call it once a buffer, never once a character.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/failure.h"

namespace tessaline {

class ByteSource {
 public:
  explicit ByteSource(std::string name) : name_(std::move(name)) {}
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // What messages call the input: a file's path as it was given.
  const std::string& Name() const { return name_; }
  // Up to n bytes into out; 0 at the end. As with fread, a read error
  // leaves errno set and Failed() true, so that the caller records it as
  // the system's failure where it meets it.
  virtual std::size_t Read(char* out, std::size_t n) = 0;
  virtual bool Failed() const = 0;
  // The size in bytes, when it can be known before reading.
  virtual std::optional<uint64_t> Size() const = 0;
  // To position, at most the size; false with errno set when that fails.
  virtual bool Seek(uint64_t position) = 0;
  // Back at the first byte, also after Close. A file is opened again by its
  // path, as it may have changed since; a failure is recorded in pending.
  virtual bool Rewind(Failure& pending) = 0;
  // Lets go of what the source holds open.
  virtual void Close() {}

 private:
  std::string name_;
};

// The file at path (UTF-8); nothing, with the failure in pending, when it
// cannot be opened. A folder is refused as "File access denied": some
// systems open one for reading and fail only at the first read.
std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path, Failure& pending);

// bytes, not copied: the caller keeps them alive as long as the source may
// read them, rewound included.
std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes, std::string name);

}  // namespace tessaline
