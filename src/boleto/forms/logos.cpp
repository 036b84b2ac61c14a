// The logo families and the logo cache.
#include "boleto/forms/logos.h"

#include <array>
#include <map>
#include <mutex>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace kb::boleto::forms {

namespace {

// Each row gives, in FamiliaLogo's field order, the bank code, the logo file's base name, then the
// image names for the delivery receipt, payer's receipt, registration and compensation sections;
// 399 has the plain image names.
constexpr std::array<FamiliaLogo, 19> kFamilias = {{
    {"399", "hsbc_generico", "imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"},
    {"356", "real", "imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3"},
    {"748", "sicredi", "imgNomeBancoEntregaSicredi", "imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3"},
    {"341", "itau", "imgNomeBancoEntregaItau", "imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3"},
    {"653", "voiter", "imgNomeBancoEntregaVoiter", "imgNomeBancoVoiter", "imgNomeBancoVoiter2", "imgNomeBancoVoiter3"},
    {"033", "santander", "imgNomeBancoEntregaSantander", "imgNomeBancoSantander", "imgNomeBancoSantander2", "imgNomeBancoSantander3"},
    {"246", "abc", "imgNomeBancoEntregaABC", "imgNomeBancoABC", "imgNomeBancoABC2", "imgNomeBancoABC3"},
    {"756", "sicoob", "imgNomeBancoEntregaSicoob", "imgNomeBancoSicoob", "imgNomeBancoSicoob2", "imgNomeBancoSicoob3"},
    {"707", "daycoval", "imgNomeBancoEntregaDaycoval", "imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3"},
    {"224", "fibra", "imgNomeBancoEntregaFibra", "imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3"},
    {"212", "original", "imgNomeBancoEntregaOriginal", "imgNomeBancoOriginal", "imgNomeBancoOriginal2", "imgNomeBancoOriginal3"},
    {"643", "pine", "imgNomeBancoEntregaPine", "imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3"},
    {"329", "qi", "imgNomeBancoEntregaQI", "imgNomeBancoQI", "imgNomeBancoQI2", "imgNomeBancoQI3"},
    {"604", "industrial", "imgNomeBancoEntregaIndustrial", "imgNomeBancoIndustrial", "imgNomeBancoIndustrial2", "imgNomeBancoIndustrial3"},
    {"457", "uy3", "imgNomeBancoEntregaUY3", "imgNomeBancoUY3", "imgNomeBancoUY32", "imgNomeBancoUY33"},
    {"094", "finaxis", "imgNomeBancoEntregaFinaxis", "imgNomeBancoFinaxis", "imgNomeBancoFinaxis2", "imgNomeBancoFinaxis3"},
    {"274", "bmp", "imgNomeBancoEntregaBMP", "imgNomeBancoBMP", "imgNomeBancoBMP2", "imgNomeBancoBMP3"},
    {"133", "cresol", "imgNomeBancoEntregaCresol", "imgNomeBancoCresol", "imgNomeBancoCresol2", "imgNomeBancoCresol3"},
    {"336", "c6bank", "imgNomeBancoEntregaC6Bank", "imgNomeBancoC6Bank", "imgNomeBancoC6Bank2", "imgNomeBancoC6Bank3"},
}};

// The map holds one entry per file name asked for, including an empty Picture when loading failed,
// so a missing file is not searched again until EsquecerLogos clears it.
struct Cache {
  std::mutex mutex;
  std::map<std::string, report::Picture> logos;
};

// A function-local static, built on first use, so every caller shares one cache.
Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The file's bytes, or "" when it cannot be read (or is no plain file).
std::string Ler(const std::string& path) {
  try {
    // Capped at kMaxSmallInput; any EInOutError from the read yields the empty string.
    return ReadInputFile(path, kMaxSmallInput);
  } catch (const EInOutError&) {
    return {};
  }
}

// Looks in the [boleto] logos folder first, then in the logos subfolder of DataDir(); for "itau"
// that is pasta/itau.jpg, then DataDir()/logos/itau.jpg.
report::Picture Carregar(const std::string& arquivo) {
  const std::string nome = arquivo + ".jpg";
  std::string bytes;
  if (auto pasta = Settings::Instance().Get("boleto", "logos"); pasta && !pasta->empty())
    bytes = Ler(JoinPath(*pasta, nome));
  // An empty result from the setting's folder, whether the file was unreadable or zero bytes long,
  // falls back here.
  if (bytes.empty()) bytes = Ler(JoinPath(db::Connection::DataDir() + "/logos", nome));
  if (bytes.empty()) return {};
  try {
    return report::Picture::FromEncoded(std::move(bytes));
  } catch (const EConvertError&) {
    return {};  // not a picture: the form prints the bank's name instead
  }
}

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const FamiliaLogo> FamiliasLogo() { return kFamilias; }

// The lock is held across Carregar, so concurrent first requests for one file read it once while
// other callers wait.
report::Picture LogoBanco(const std::string& arquivo) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.logos.find(arquivo);
  if (it == c.logos.end()) it = c.logos.emplace(arquivo, Carregar(arquivo)).first;
  return it->second;
}

// Later LogoBanco calls read the files again, picking up a changed logos setting.
void EsquecerLogos() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.logos.clear();
}

}  // namespace kb::boleto::forms
