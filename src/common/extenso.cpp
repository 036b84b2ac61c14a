// Amounts in words: groups of three digits joined with the Portuguese rules for "e" and ",".
#include "common/extenso.h"

#include "platform/format.h"
#include "platform/text.h"

namespace kb::common {

namespace {

const char* const kUnidades[] = {"",     "um",   "dois", "três", "quatro",
                                 "cinco", "seis", "sete", "oito", "nove"};
const char* const kDezenas[] = {"",         "dez",      "vinte",    "trinta",  "quarenta",
                                "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos",
                                 "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                                 "oitocentos", "novecentos"};
const char* const kOnzeADezenove[] = {"",        "onze",      "doze",      "treze",  "quatorze",
                                      "quinze",  "dezesseis", "dezessete", "dezoito", "dezenove"};

constexpr double kLimite = 1e12;

int Digit(char c) { return c - '0'; }

int GroupValue(const std::string& grupo) {
  return Digit(grupo[0]) * 100 + Digit(grupo[1]) * 10 + Digit(grupo[2]);
}

// Whether a group of this value is joined to what stands before it with ", " (a hundred with
// more after it: "um mil, duzentos e cinquenta") rather than " e ".
bool JoinsWithComma(int n) { return n >= 100 && n % 100 != 0; }

}  // namespace

TExtenso::TExtenso(ui::Component* owner, std::string name)
    : ui::Component(owner, std::move(name)),
      currency_{"real", "reais", "centavo", "centavos"} {}

void TExtenso::SetValue(double value) {
  if (value == value_) return;
  value_ = value;
  text_ = GetExtenso(value_);
}

void TExtenso::SetCurrency(const StringList& lines) {
  for (size_t i = 0; i < lines.Count() && i < 4; ++i) currency_[i] = lines[i];
  text_ = GetExtenso(value_);
}

std::string TExtenso::GetExtenso(double value) const {
  return GetExtensoFmt(value, currency_[0], currency_[1], currency_[2], currency_[3]);
}

std::string TExtenso::ExtensoGrupo(const std::string& grupo, const std::string& singular,
                                   const std::string& plural) {
  const int value = GroupValue(grupo);
  if (value == 0) return {};
  const std::string centena = value == 100 ? "cem" : kCentenas[Digit(grupo[0])];
  const bool onze_a_dezenove = grupo[1] == '1' && grupo[2] != '0';
  const std::string dezena =
      onze_a_dezenove ? kOnzeADezenove[Digit(grupo[2])] : kDezenas[Digit(grupo[1])];
  const std::string unidade = onze_a_dezenove ? "" : kUnidades[Digit(grupo[2])];
  std::string out;
  for (const std::string* part : {&centena, &dezena, &unidade}) {
    if (part->empty()) continue;
    if (!out.empty()) out += " e ";
    out += *part;
  }
  return out + (value == 1 ? singular : plural);
}

std::string TExtenso::GetExtensoFmt(double value, const std::string& unit,
                                    const std::string& units, const std::string& frac,
                                    const std::string& fracs) {
  if (!(value > 0) || value >= kLimite) return {};
  // Twelve integer digits, the decimal comma, two cent digits.
  const std::string fixed = FloatToStrF2(value, 2);
  if (fixed.size() > 15) return {};  // rounds up to a trillion
  const std::string text = Utf8Right("000000000000" + fixed, 15);
  const std::string bilhoes = text.substr(0, 3);
  const std::string milhoes = text.substr(3, 3);
  const std::string milhares = text.substr(6, 3);
  const std::string unidades = text.substr(9, 3);
  const std::string centavos = "0" + text.substr(13, 2);
  const int nM = GroupValue(milhoes);
  const int nK = GroupValue(milhares);
  const int nU = GroupValue(unidades);

  const std::string tB = ExtensoGrupo(bilhoes, " bilhão", " bilhões");
  const std::string tM = ExtensoGrupo(milhoes, " milhão", " milhões");
  const std::string tK = ExtensoGrupo(milhares, " mil", " mil");
  const std::string tU = ExtensoGrupo(unidades, "", "");
  const std::string tC = ExtensoGrupo(centavos, " " + frac, " " + fracs);

  std::string out = tB;
  if (!out.empty() && !tM.empty()) {
    if (JoinsWithComma(nM) || !tK.empty() || !tU.empty()) {
      out += ", ";
    } else {
      out += " e ";
    }
  }
  out += tM;
  if (!out.empty()) {
    if (tK.empty() && tU.empty()) {
      out += " de";
    } else if (nK * nU != 0) {
      out += ", ";
    } else if (!tK.empty()) {
      out += JoinsWithComma(nK) ? ", " : " e ";
    }
  }
  out += tK;
  if (!out.empty() && !tU.empty()) out += JoinsWithComma(nU) ? ", " : " e ";
  out += tU;

  // The currency word follows the amount as written: 0,999 is written 1,00, "um real".
  const bool whole_zero = text.substr(0, 12) == "000000000000";
  const bool whole_one = text.substr(0, 12) == "000000000001";
  if (!whole_zero) out += " " + (whole_one ? unit : units);

  if (!out.empty() && !tC.empty()) out += " e ";
  out += tC;
  return out;
}

}  // namespace kb::common
