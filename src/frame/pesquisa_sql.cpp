// Statement editing of the search dialogs (see pesquisa_sql.h).
#include "frame/pesquisa_sql.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"
#include "platform/text.h"

namespace kb::frame {

namespace {

// Trim of the ERP's runtime: every character up to the blank (line ends included) goes.
std::string TrimControl(const std::string& s) {
  // Drops every byte at or below the space from both ends, so line ends go too. For example, "\r\n
  // a>1 \r\n" gives "a>1".
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string WithoutFinalLineEnd(std::string s) {
  // Removes only one trailing CR LF.
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  return s;
}

// Index of the last line holding the text, 0 when none (as the dialogs count).
size_t LastLineHolding(const StringList& sql, const std::string& text, bool& found) {
  found = false;
  size_t at = 0;
  for (size_t i = 0; i < sql.Count(); ++i) {
    if (sql[i].find(text) != std::string::npos) {
      at = i;
      found = true;
    }
  }
  return at;
}

}  // namespace

TPredicado Predicado(const std::string& operador, const std::string& valor) {
  const std::string v = Trim(valor);
  // For example, " ab " with Contendo gives LIKE and "%ab%".
  if (operador == "Contendo") return {"LIKE", "%" + v + "%"};
  if (operador == "Iniciado") return {"LIKE", v + "%"};
  if (operador == "Finalizado") return {"LIKE", "%" + v};
  static const char* const kComparacoes[] = {"=", "<", "<=", ">", ">=", "<>"};
  for (const char* c : kComparacoes)
    if (operador == c) return {c, v};
  throw Exception("Operador de pesquisa inválido: " + operador);
}

std::string ColunaEntreAspas(const std::string& coluna) {
  // A column named A"B becomes "A""B".
  return "\"" + ReplaceAll(coluna, "\"", "\"\"") + "\"";
}

std::string LinhaCondicao(const std::string& coluna, TCaixaPesquisa caixa,
                          const std::string& operador, const std::string& texto,
                          std::string& valor) {
  std::string expr = ColunaEntreAspas(coluna);
  std::string t = texto;
  // The text is cased the same way as the column, so Maiusculas and Minusculas ignore case.
  // Identico compares both as they are.
  switch (caixa) {
    case TCaixaPesquisa::Maiusculas:
      expr = "UPPER(" + expr + ")";
      t = AnsiUpperCase(t);
      break;
    case TCaixaPesquisa::Minusculas:
      expr = "LOWER(" + expr + ")";
      t = AnsiLowerCase(t);
      break;
    case TCaixaPesquisa::Identico:
      break;
  }
  const TPredicado p = Predicado(operador, t);
  valor = p.valor;
  // The statement text holds only the quoted column and a comparison from a fixed list; the value
  // goes through the parameter.
  return "WHERE " + expr + " " + p.comparacao + " :" + kParametroPesquisa;
}

StringList MontaMolduraPesquisa(const std::string& sql, const std::string& order_field) {
  StringList lines{"SELECT * FROM (", sql, ")", kClausulaWhere, kClausulaOrderBy};
  const std::string field = Trim(order_field);
  if (!field.empty()) lines.Add("ORDER BY " + ColunaEntreAspas(field));
  return lines;
}

StringList MontaMolduraSelecao(const std::string& sql) {
  return StringList{"SELECT T.*  FROM (", sql, ") T ", kClausulaWhere, kClausulaOrderBy};
}

void InsereCondicao(StringList& sql, const std::string& condicao) {
  bool has_w = false, has_o = false;
  const size_t w = LastLineHolding(sql, kClausulaWhere, has_w);
  const size_t o = LastLineHolding(sql, kClausulaOrderBy, has_o);
  if (o > w)
    for (size_t i = w; i < o; ++i) sql.Delete(w);
  sql.Insert(w, kClausulaWhere);
  sql.Insert(w + 1, condicao);
}

void InsereOrdenacao(StringList& sql, const std::string& coluna) {
  bool found = false;
  const size_t o = LastLineHolding(sql, kClausulaOrderBy, found);
  // Without the marker, nothing is dropped and the sort goes at the end.
  if (found)
    while (sql.Count() > o) sql.Delete(sql.Count() - 1);
  sql.Add(kClausulaOrderBy);
  sql.Add("ORDER BY " + ColunaEntreAspas(coluna));
}

std::string OrdenaSQL(const std::string& s, const std::string& coluna) {
  // Positions as the ERP's Pos counts them: from 1, 0 when absent. "where" and "order by" are
  // ASCII, so a byte search in the lower-cased text finds the same places.
  std::string lower = s;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t pw = lower.find("where");
  const size_t po = lower.find("order by");
  // The positions count from 1, with 0 meaning absent, so a match at byte 0 still reads as found.
  const size_t w = pw == std::string::npos ? 0 : pw + 1;
  const size_t o = po == std::string::npos ? 0 : po + 1;
  // Copy(S, from, count) with the ERP platform's forgiving bounds.
  auto copy = [&s](size_t from, long count) -> std::string {
    if (count <= 0 || from < 1 || from > s.size()) return {};
    return s.substr(from - 1, static_cast<size_t>(count));
  };
  std::string base = s, condicao, ordem_antiga;
  if (w && !o) {
    // w + 6 starts one character past "where" (the word plus one separator). Likewise o + 9 starts
    // one character past "order by".
    condicao = WithoutFinalLineEnd(copy(w + 6, static_cast<long>(s.size())));
    base = s.substr(0, w - 1);
  } else if (o && !w) {
    ordem_antiga = WithoutFinalLineEnd(copy(o + 9, static_cast<long>(s.size())));
    base = s.substr(0, o - 1);
  } else if (w && o) {
    // The count stops just before "order by".
    condicao = copy(w + 6, static_cast<long>(o) - 1 - static_cast<long>(w + 6) + 1);
    ordem_antiga = WithoutFinalLineEnd(copy(o + 9, static_cast<long>(s.size())));
    base = s.substr(0, w - 1);
  }
  std::string novo = base;
  const std::string cond = TrimControl(condicao);
  if (!cond.empty()) novo += " where " + cond;
  const std::string quoted = ColunaEntreAspas(coluna);
  // The new text is written with a lower-case " order by " and the ASC marker, so a second click
  // on the same column finds them and goes descending. A third click finds only the DESC marker
  // and goes back to ascending.
  const std::string direcao = Contains(s, " order by " + quoted + " ASC /* ORDER ASC */")
                                  ? " DESC /* ORDER DESC */"
                                  : " ASC /* ORDER ASC */";
  // For example, "select * from t where a=1 order by x" on column x keeps "a=1" and appends the
  // sort on "x" ascending. A statement ending exactly in order by "x" keeps no sort.
  if (ordem_antiga != quoted) novo += " order by " + quoted + direcao;
  return novo;
}

std::string PadraoPesquisa(TModoPesquisa modo, const std::string& texto) {
  const std::string t = AnsiUpperCase(Trim(texto));
  switch (modo) {
    case TModoPesquisa::Conteudo:
      return "%" + t + "%";
    case TModoPesquisa::IniciadoPor:
      return t + "%";
    case TModoPesquisa::FinalizadoPor:
      return "%" + t;
  }
  return t;
}

std::string LinhaAtivo(const std::string& coluna, bool ativos, bool inativos) {
  // A plain identifier is made of letters, digits, _, $ and #, and does not start with a digit.
  // The name goes into the statement unquoted, which is why it is checked.
  const bool plain = !coluna.empty() &&
                     std::all_of(coluna.begin(), coluna.end(),
                                 [](unsigned char c) {
                                   return std::isalnum(c) || c == '_' || c == '$' || c == '#';
                                 }) &&
                     !std::isdigit(static_cast<unsigned char>(coluna[0]));
  if (!plain) throw EConvertError("Nome de coluna inválido: " + coluna);
  if (ativos && !inativos) return "AND " + coluna + " = 1";
  if (inativos && !ativos) return "AND " + coluna + " = 0";
  // Both boxes ticked, or both cleared, give no activity filter.
  return "";
}

}  // namespace kb::frame
