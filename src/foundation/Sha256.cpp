/*
 * Computes SHA-256 through OpenSSL's EVP interface, for bytes in memory or for a file read through
 * a descriptor. Both entry points follow one sequence: start_digest makes an initialised context,
 * updates feed it bytes in order, and finish_digest closes it and turns the raw digest into hex.
 * OpenSSL failures surface as std::runtime_error, file failures as IOException.
 */
#include "foundation/Sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/IOException.h"

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Context start_digest() {
  Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return context;
}

std::string finish_digest(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  // High nibble first, with leading zeros kept: byte 0x0a becomes "0a".
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xf];
  }
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  const Context context = start_digest();
  if (EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return finish_digest(context.get());
}

std::string sha256_file_hex(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IOException(path);
  const Context context = start_digest();
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A signal that arrives before any data was read is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      throw IOException(path);
    }
    if (got == 0) break;
    // A read may return less than a full buffer; beyond got lie stale bytes that must not be
    // hashed.
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      ::close(fd);
      throw std::runtime_error("SHA-256 digest failed");
    }
  }
  ::close(fd);
  return finish_digest(context.get());
}
