// The text the boleto engine builds piece by piece (a barcode, its free field, a check digit's
// input, a printed text): kept on the stack up to 64 bytes, which every bank's fields fit, and
// on the heap beyond. A short piece is appended without an allocation or a library call: the
// engine appends a few dozen of them for every barcode.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kb::boleto {

class Rascunho {
 public:
  Rascunho() = default;
  Rascunho(const Rascunho&) = delete;
  Rascunho& operator=(const Rascunho&) = delete;

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const char* data() const { return p_; }
  char* data() { return p_; }
  std::string_view view() const { return {p_, n_}; }
  operator std::string_view() const { return view(); }  // NOLINT: read as a text
  std::string str() const { return std::string(p_, n_); }
  void clear() { n_ = 0; }
  // The first n characters kept (n up to the size).
  void Encurtar(size_t n) { n_ = n; }

  // A text that is a code (a barcode, its free field) knows the position in the code of its
  // first character, for a refusal to name where a field would go; any other text is at 0.
  void Posicionar(int posicao_do_primeiro) { origem_ = posicao_do_primeiro; }
  // The position in the code of the next character appended, 0 when the text is no code.
  int Posicao() const { return origem_ ? origem_ + static_cast<int>(n_) : 0; }

  // Room for n more characters at the end, for the caller to write.
  char* Estender(size_t n) {
    if (cap_ - n_ < n) Crescer(n);
    char* at = p_ + n_;
    n_ += n;
    return at;
  }
  void append(const char* s, size_t n) { Copiar(Estender(n), s, n); }
  void append(size_t n, char c) { Preencher(Estender(n), c, n); }
  Rascunho& operator+=(std::string_view v) {
    append(v.data(), v.size());
    return *this;
  }
  Rascunho& operator+=(char c) {
    *Estender(1) = c;
    return *this;
  }

  // Copies n bytes; up to 16 with two overlapping moves of a word or less, longer ones by
  // memcpy (the engine's pieces are mostly 1 to 17 characters).
  static void Copiar(char* d, const char* s, size_t n) {
    if (n >= 8) {
      if (n > 16) {
        std::memcpy(d, s, n);
        return;
      }
      Mover<uint64_t>(d, s, n);
    } else if (n >= 4) {
      Mover<uint32_t>(d, s, n);
    } else if (n >= 2) {
      Mover<uint16_t>(d, s, n);
    } else if (n == 1) {
      *d = *s;
    }
  }

  // n bytes c, the same way.
  static void Preencher(char* d, char c, size_t n) {
    if (n > 16) {
      std::memset(d, c, n);
      return;
    }
    const uint64_t w = 0x0101010101010101ULL * static_cast<unsigned char>(c);
    if (n >= 8) {
      std::memcpy(d, &w, 8);
      std::memcpy(d + n - 8, &w, 8);
    } else if (n >= 4) {
      const auto h = static_cast<uint32_t>(w);
      std::memcpy(d, &h, 4);
      std::memcpy(d + n - 4, &h, 4);
    } else if (n >= 2) {
      const auto h = static_cast<uint16_t>(w);
      std::memcpy(d, &h, 2);
      std::memcpy(d + n - 2, &h, 2);
    } else if (n == 1) {
      *d = c;
    }
  }

 private:
  // The first and the last sizeof(W) bytes (they overlap when n < 2 * sizeof(W)).
  template <class W>
  static void Mover(char* d, const char* s, size_t n) {
    W a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + n - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - sizeof b, &b, sizeof b);
  }
  void Crescer(size_t n);

  char* p_ = local_;
  size_t n_ = 0;
  size_t cap_ = sizeof local_;
  int origem_ = 0;
  std::unique_ptr<char[]> heap_;
  char local_[64];
};

}  // namespace kb::boleto
