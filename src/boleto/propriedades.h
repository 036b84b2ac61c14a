// The title's properties by path ("Cedente.ContaBancaria.Banco.Codigo"), read and written as
// text: how the command line's title files, the demo and the tests fill a title. Dates are
// "dd/mm/yyyy" (empty for no date), amounts have the decimal comma, enumerations take the names
// of their values (or their ordinals), booleans "True" or "False".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kb::boleto {

class TkbTitulo;

enum class TipoPropriedade { Texto, Inteiro, Booleano, Data, Valor, Enumeracao, Linhas };

struct Propriedade {
  std::string Caminho;
  TipoPropriedade Tipo;
  std::span<const std::string_view> Valores;  // an enumeration's value names
  std::function<std::string(const TkbTitulo&)> Ler;
  // Raises EConvertError for a text the property cannot take; the title is then unchanged.
  // Linhas (Instrucoes) takes its lines separated by "\n".
  std::function<void(TkbTitulo&, std::string_view)> Escrever;
  // Linhas only: adds the text as one more line, whatever the lines before it.
  std::function<void(TkbTitulo&, std::string_view)> Acrescentar = {};
};

// Every property of a title (the streamed ones, TipoImpressaoBoleto, and the PIX charge's
// EmissaoQrCode.* but the client secret, and QRCodePix.*), in declaration order, the beneficiary's, payer's
// and guarantor's under their paths.
std::span<const Propriedade> Propriedades();
// The property of a path, compared without regard to case; nullptr when there is none.
const Propriedade* ProcurarPropriedade(std::string_view caminho);

}  // namespace kb::boleto
