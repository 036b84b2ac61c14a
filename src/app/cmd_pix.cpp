// kemto-bank pix: the certificate flow of the Itaú PIX API, with the PSP configured from the
// settings (section [pix_itau]).
//   kemto-bank pix csr [--saida FILE] [--log FILE --nivel N]
//   kemto-bank pix certificado solicitar|renovar --saida CERT [--token-arquivo FILE]
//                                                [--log FILE --nivel N]
//   kemto-bank pix METHOD FILE [--log FILE --nivel N]   (a title method on a title file)
#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <utility>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "boleto/pix/pix_cd_loc.h"
#include "boleto/pix/pix_cobranca.h"
#include "boleto/pix/pix_psp_itau.h"
#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb::app {

namespace {

std::string Setting(const std::string& key) {
  return Trim(Settings::Instance().Get("pix_itau", key, ""));
}

int Usage(std::ostream& out = std::cerr) {
  out << "usage: kemto-bank pix csr [--saida FILE] [--log FILE --nivel N]\n"
         "       kemto-bank pix certificado solicitar|renovar --saida CERT\n"
         "                  [--token-arquivo FILE] [--log FILE --nivel N]\n"
         "       kemto-bank pix METHOD FILE [--log FILE --nivel N]\n"
         "         METHOD: GerarCobrancaPix, GerarCobrancaImediataPix, GerarLocationPix,\n"
         "                 ConsultarLocation, ConsultarCobrancaImediataTXId\n"
         "         N: the log's level, 0 to 4 (from 3 on it holds payers' data)\n";
  return 2;
}

// What was wrong with the words, then the usage.
int Usage(const std::string& motivo) {
  std::cerr << "kemto-bank pix: " << motivo << "\n";
  return Usage();
}

const char* const kMetodos[] = {"GerarCobrancaPix", "GerarCobrancaImediataPix",
                                "GerarLocationPix", "ConsultarLocation",
                                "ConsultarCobrancaImediataTXId"};

bool MetodoDoTitulo(const std::string& nome) {
  for (const char* m : kMetodos)
    if (nome == m) return true;
  return false;
}

void PrintQrCode(const boleto::TQrCodePIX& qr, std::ostream& out) {
  out << "  QRCodePix.IdTX=" << qr.IdTX << "\n"
      << "  QRCodePix.idLocation=" << qr.idLocation << "\n"
      << "  QRCodePix.Location=" << qr.Location << "\n"
      << "  QRCodePix.QrCode=" << qr.QrCode << "\n";
}

// What a consultation came to, said where it belongs: the bank that has no such location or
// charge on standard output, after what was read; a bank not consulted (no whole reply, an error,
// a refused setting) on standard error, as a title's error. Returns 1 for the latter.
int DizerConsulta(const boleto::TConsultaPix& consulta, const std::string& secao) {
  if (consulta.Resultado == boleto::TConsultaPix::crNaoEncontrada)
    std::cout << "  " << consulta.Motivo << "\n";
  if (consulta.Resultado != boleto::TConsultaPix::crFalha) return 0;
  std::cerr << "kemto-bank pix: [" << secao << "] " << consulta.Motivo << "\n";
  return 1;
}

// Runs the method on each title; an error is printed in place of its result. Returns 1 when
// any title had one.
int RunTitleMethod(const std::string& metodo, const std::string& arquivo, const std::string& log,
                   int nivel) {
  std::vector<BoletoTitle> titulos;
  try {
    titulos = ReadTitleFile(arquivo);
  } catch (const std::exception& e) {
    std::cerr << "kemto-bank pix: " << e.what() << "\n";
    return 1;
  }
  int falhas = 0;
  for (BoletoTitle& bt : titulos) {
    boleto::TkbTitulo& t = *bt.titulo;
    std::cout << "[" << bt.secao << "] " << metodo << "\n";
    try {
      PixDoTituloDasConfiguracoes(t);
      t.EmissaoQrCode.ArqLOG = log;
      t.EmissaoQrCode.NivelLog = nivel;
      if (metodo == "ConsultarLocation" || metodo == "ConsultarCobrancaImediataTXId") {
        std::unique_ptr<pix::TConsultaImediata> consulta;
        if (metodo == "ConsultarLocation")
          t.ConsultarLocation();
        else
          consulta = t.ConsultarCobrancaImediataTXId();
        // What the bank answered is printed; of a consultation that read nothing (the bank has
        // no such location or charge, or was not consulted) only what it did read.
        const auto& c = t.UltimaConsultaPix;
        const bool respondeu = c.Resultado == boleto::TConsultaPix::crLida ||
                               c.Resultado == boleto::TConsultaPix::crNenhuma;
        if (respondeu || !t.QRCodePix.Empty()) PrintQrCode(t.QRCodePix, std::cout);
        if (respondeu && consulta) {
          const auto& p = consulta->DadosPagamento;
          std::cout << "  Status=" << pix::StatusCobrancaToText(p.Status) << "\n";
          if (!p.endToEndId.empty())
            std::cout << "  endToEndId=" << p.endToEndId << "\n"
                      << "  Valor=" << pix::ValorPix(p.Valor) << "\n"
                      << "  DataHora=" << FormatDateTime("dd/mm/yyyy hh:nn:ss", p.DataHora) << "\n";
        }
        falhas += DizerConsulta(c, bt.secao);
        continue;
      }
      if (metodo == "GerarCobrancaPix") t.GerarCobrancaPix();
      else if (metodo == "GerarCobrancaImediataPix") t.GerarCobrancaImediataPix();
      else t.GerarLocationPix();
      PrintQrCode(t.QRCodePix, std::cout);
    } catch (const std::exception& e) {
      std::cerr << "kemto-bank pix: [" << bt.secao << "] " << e.what() << "\n";
      ++falhas;
    }
  }
  return falhas ? 1 : 0;
}

// The token a file holds: its first line, without the line end and blanks around it.
std::string ReadToken(const std::string& path) {
  if (KindOfPath(path) == PathKind::None) throw EInOutError("Arquivo não encontrado: " + path);
  // The bank's one-time token is a credential, held to the rule of the settings' own.
  CheckPrivateFile(path, "The token file \"" + path + "\"");
  TextFileReader in;
  in.Reset(path);
  std::string_view line;
  return in.ReadBytes(line) ? Trim(std::string(line)) : std::string();
}

// Whether two paths name one file: by device and inode when both are there; when neither is,
// by the folder they would be made in (its device and inode) and their names.
bool MesmoArquivo(const std::string& a, const std::string& b) {
  const auto there = [](const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0;
  };
  if (there(a) || there(b)) return SameFile(a, b);
  const auto pasta = [](const std::string& p) {
    const std::string d = ExtractFileDir(p);
    return d.empty() ? std::string(".") : d;
  };
  return ExtractFileName(a) == ExtractFileName(b) && SameFile(pasta(a), pasta(b));
}

// Before anything is asked of the bank: the files the command reads (the title file, the token,
// the client's key and certificates) are its inputs, its output and log must be writable as
// such, and the log (appended to all along) may not be the output.
void CheckFiles(const std::string& saida, const std::string& log, const std::string& token_file,
                const std::string& titulos) {
  for (const char* key : {"private_key_file", "certificate_file", "pfx_file", "ca_bundle"})
    NoteInput(Setting(key));
  NoteInput(token_file);
  NoteInput(titulos);
  if (!saida.empty()) CheckOutputPath(saida);
  if (!log.empty()) CheckOutputPath(log);
  if (!saida.empty() && !log.empty() && MesmoArquivo(saida, log))
    throw EInOutError("--log \"" + log + "\" names the file of --saida \"" + saida + "\": refused");
}

// Where the settings give what the PSP found lacking: the setting and its file.
std::string OndeSeConfigura(const std::string& propriedade) {
  static const std::pair<const char*, const char*> kChaves[] = {
      {"ClientID", "client_id"},
      {"PixCD.Recebedor.Nome", "receiver_name"},
      {"PixCD.Recebedor.Cidade", "receiver_city"},
      {"PixCD.Recebedor.UF", "receiver_uf"},
      {"ArquivoChavePrivada", "private_key_file"},
      {"TokenTemporario", "temporary_token"}};
  for (const auto& [nome, chave] : kChaves) {
    if (propriedade != nome) continue;
    const std::string arquivo = Settings::ConfigPath();
    std::string onde = std::string("[pix_itau] ") + chave + " no arquivo de configurações " +
                       arquivo + (KindOfPath(arquivo) == PathKind::None ? " (que não existe)" : "");
    if (propriedade == "TokenTemporario") onde = "--token-arquivo FILE, ou " + onde;
    return "; informe " + onde;
  }
  return "";
}

}  // namespace

pix::TPixCDAmbienteLoc PixAmbienteDeTexto(const std::string& text) {
  const std::string t = AnsiLowerCase(Trim(text));
  if (t == "1" || t == "producao" || t == "produção") return pix::TPixCDAmbienteLoc::ambProducao;
  if (t == "2" || t == "preproducao" || t == "pré-produção")
    return pix::TPixCDAmbienteLoc::ambPreProducao;
  return pix::TPixCDAmbienteLoc::ambTeste;
}

void ConfigurarPixDasConfiguracoes(pix::TPixCDLoc& pix, pix::TPixCDPSPItau& psp) {
  pix.Ambiente = PixAmbienteDeTexto(Setting("environment"));
  pix.Recebedor.SetNome(Setting("receiver_name"));
  pix.Recebedor.SetCidade(Setting("receiver_city"));
  pix.Recebedor.SetUF(Setting("receiver_uf"));
  pix.Recebedor.SetCEP(Setting("receiver_cep"));
  pix.DadosAutomacao.NomeAplicacao = "kemto-bank";
  pix.SetPSP(&psp);
  if (!Setting("pix_key").empty()) psp.SetChavePIX(Setting("pix_key"));
  psp.SetClientID(Setting("client_id"));
  {
    SecretString secret(Settings::Instance().Get("pix_itau", "client_secret", ""));
    psp.SetClientSecret(secret.Reveal());
  }
  if (!Setting("pfx_file").empty()) psp.SetArquivoPFX(Setting("pfx_file"));
  if (!Setting("certificate_file").empty()) psp.SetArquivoCertificado(Setting("certificate_file"));
  if (!Setting("private_key_file").empty()) psp.SetArquivoChavePrivada(Setting("private_key_file"));
  SecretString password(Settings::Instance().Get("pix_itau", "pfx_password", ""));
  psp.SetSenhaPFX(password.Reveal());
}

void PixDoTituloDasConfiguracoes(boleto::TkbTitulo& titulo) {
  boleto::TEmissaoQrCode& e = titulo.EmissaoQrCode;
  const auto completar = [](std::string& campo, const std::string& chave) {
    if (Trim(campo).empty()) campo = Setting(chave);
  };
  completar(e.ChavePIX, "pix_key");
  completar(e.RecebedorNome, "receiver_name");
  completar(e.RecebedorCidade, "receiver_city");
  completar(e.RecebedorUF, "receiver_uf");
  completar(e.RecebedorCEP, "receiver_cep");
  completar(e.ClientID, "client_id");
  // The settings' PFX serves a title that names no key, certificate or PFX file of its own (a
  // PFX, when there is one, goes in place of key and certificate, as for the certificate
  // commands).
  if (Trim(e.ArqPFX).empty() && Trim(e.ArqChavePrivada).empty() && Trim(e.ArqCertificado).empty())
    e.ArqPFX = Setting("pfx_file");
  completar(e.ArqChavePrivada, "private_key_file");
  completar(e.ArqCertificado, "certificate_file");
  e.ClientSecret = SecretString(Settings::Instance().Get("pix_itau", "client_secret", ""));
  e.SenhaPFX = SecretString(Settings::Instance().Get("pix_itau", "pfx_password", ""));
  if (e.Ambiente == 0 && !Setting("environment").empty())
    e.Ambiente = static_cast<int>(PixAmbienteDeTexto(Setting("environment")));
  if (e.CodigoBanco == 0) {
    int64_t banco = 0;
    if (TryStrToInt(titulo.Cedente.ContaBancaria.Banco.Codigo(), banco))
      e.CodigoBanco = static_cast<double>(banco);
  }
}

int CmdPix(const Args& args) {
  if (WantsHelp(args)) {
    Usage(std::cout);
    return 0;
  }
  if (args.empty()) return Usage("a METHOD, csr or certificado is required");
  if (const std::string duas = RepeatedOption(args); !duas.empty())
    return Usage(duas + " is given twice");
  std::string saida, log, token_file;
  int nivel = 1;
  Args words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--saida" && has_value) saida = args[++i];
    else if (a == "--log" && has_value) log = args[++i];
    else if (a == "--token-arquivo" && has_value) token_file = args[++i];
    else if (a == "--nivel" && has_value) {
      // The log's levels: 0 to 4, one digit.
      const std::string& n = args[++i];
      if (n.size() != 1 || n[0] < '0' || n[0] > '4') return Usage("--nivel takes 0 to 4");
      nivel = n[0] - '0';
    }
    else if (a.rfind("--", 0) == 0)
      return Usage(UntakenWord(a, {"--saida", "--log", "--token-arquivo", "--nivel"}));
    else words.push_back(a);
  }
  const bool metodo = words.size() == 2 && MetodoDoTitulo(words[0]);
  const bool csr = words.size() == 1 && words[0] == "csr";
  const bool cert = words.size() == 2 && words[0] == "certificado" &&
                    (words[1] == "solicitar" || words[1] == "renovar");
  const bool fits = metodo ? saida.empty() && token_file.empty() : csr || (cert && !saida.empty());
  if (!fits) {
    if (words.empty()) return Usage("a METHOD, csr or certificado is required");
    const std::string& w = words[0];
    if (metodo) return Usage(!saida.empty() ? "--saida is for csr and certificado"
                                            : "--token-arquivo is for certificado");
    if (cert) return Usage("pix certificado needs --saida CERT");
    if (w == "certificado") return Usage("pix certificado takes solicitar or renovar");
    if (MetodoDoTitulo(w) && words.size() == 1) return Usage(w + " needs a title FILE");
    if (MetodoDoTitulo(w) || w == "csr")
      return Usage("one word too many: '" + words.back() + "'");
    return Usage("unknown method '" + w + "'");
  }
  try {
    CheckFiles(saida, log, token_file, metodo ? words[1] : "");
  } catch (const EInOutError& e) {
    std::cerr << "kemto-bank pix: " << e.what() << "\n";
    return 1;
  }
  if (metodo) return RunTitleMethod(words[0], words[1], log, nivel);

  pix::TPixCDLoc pix;
  pix::TPixCDPSPItau psp;
  pix.ArqLOG = log;
  pix.NivelLog = static_cast<uint8_t>(nivel);
  pix.TimeOut = 0;  // the time-outs of the settings [http]
  try {
    ConfigurarPixDasConfiguracoes(pix, psp);
    if (csr) {
      const std::string text = psp.GerarCertificadoCSR();
      if (saida.empty())
        std::cout << text;
      else {
        WriteWholeFile(saida, text, FileAccess::OwnerOnly);
        std::cout << "pedido de certificado gravado em " << saida << "\n";
      }
      return 0;
    }
    std::string certificado;
    if (words[1] == "solicitar") {
      SecretString token(token_file.empty() ? Setting("temporary_token") : ReadToken(token_file));
      certificado = psp.SolicitarCertificado(token.Reveal());
    } else {
      certificado = psp.RenovarCertificado();
    }
    // Owner-only: the bank's reply may carry the client secret with the certificate.
    WriteWholeFile(saida, certificado, FileAccess::OwnerOnly);
    std::cout << "certificado gravado em " << saida << "\n";
    return 0;
  } catch (const pix::EPSPException& e) {
    std::cerr << "kemto-bank pix: " << e.what() << OndeSeConfigura(e.Propriedade) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "kemto-bank pix: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kb::app
