// kemto-bank run EXPORT DIR [options]: plays the ERP's host for one exported operation: starts
// the library, opens the database folder, hands the connection over with DBSync, builds the host
// objects the export takes, calls it and calls LibExit. The library's objects are linked into
// this program, and the entry point is the one the export table names (the function the shared
// library exports under that name): the terminal's answers, the scripts and the print journal
// reach the library's dialogs through its C++ interface, which the shared library does not
// export, so `run` does not load libkemtobank.so. The connection runs as the ERP's does
// (its session parameters say "SHARED AUTOCOMMIT"): every statement is committed as it runs
// unless a routine holds a transaction of its own, so no run keeps the database locked for
// longer than its own writes need.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "app/commands.h"
#include "exports/exports.h"
#include "frame/erro.h"
#include "frame/library.h"
#include "host/boleto_query.h"
#include "host/nota_faturada.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/csv.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/print/raw_text.h"
#include "platform/print/rdprint.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"
#include "remittance/remessa_log.h"

namespace kb::app {

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr int kNotAvailable = 3;
constexpr int kLinesLeftOut = 4;  // a return run that left lines of the file out of its result

struct RunOptions {
  std::string export_name;
  std::string dir;
  std::optional<std::string> pagamento;
  std::optional<std::string> arquivo;
  std::optional<std::string> csv;
  std::optional<std::string> titulos;          // printing: "K,K"
  std::optional<std::string> notas;            // Marquesina duplicatas: "K,K"
  std::optional<std::string> primeiro_boleto;  // boletos
  bool modal = false;
  bool reenviar = false;  // --reenviar: a payment already sent may be sent again
  std::optional<std::string> script;  // --script: the actions and answers of the forms
  std::optional<bool> answer;  // --yes / --no
  std::vector<std::string> given;  // the options, as given
};

void PrintUsage(std::ostream& out) {
  out << "Usage: kemto-bank run EXPORT DIR [options]\n"
         "  generators (ex_gera_pagamento_eletronico_*): --pagamento N [--arquivo PATH] [--reenviar]\n"
         "      the file is named by the account's parameters; --arquivo PATH only answers\n"
         "      the question asked when that file exists already (once: the name, upper-cased,\n"
         "      must not exist either, else the run is cancelled); a payment already sent (E)\n"
         "      is sent again only with --reenviar\n"
         "  return readers (ex_processar_retorno_*):     --arquivo FILE [--csv OUT]\n"
         "  boletos (ex_imprime_boletos_nota_saida_*, ex_impressao_boleto_morelho):\n"
         "                                               --titulos K,K --primeiro-boleto N\n"
         "      (N: the first boleto's number, a whole number from 1)\n"
         "  ex_impressao_duplicata_marquesina:           --notas K,K\n"
         "  ex_impressao_duplicata_durvalese:            --titulos K,K\n"
         "  form operations (ex_instrucao, ex_impressao_cheque_pradone): [--modal] [--script FILE]\n"
         "    (the script's lines act on the forms and answer the dialogs; without one they are\n"
         "    read from the terminal; README.md lists them)\n"
         "  every export: [--yes | --no] answers the confirmations\n"
         "Exit codes: 0 done (a generator: its payment recorded as sent); 1 failed or cancelled\n"
         "  (a generator whose payment was not recorded as sent, another bank's return file,\n"
         "  titles or invoices the host does not find, a print dialog cancelled, a script line\n"
         "  that did not fit); 2 usage error (also an option given twice or of another kind of\n"
         "  export); 3 operation not yet available; 4 done, some lines left out (a return file\n"
         "  with lines that could not be read). Errors and warnings go to standard error.\n"
         "Exports:\n";
  for (const auto& e : exports::TabelaExports())
    out << "  " << e.ordinal << "  " << e.nome << "  (" << e.rotina << ")\n";
}

int UsageError(const std::string& message) {
  std::cerr << "kemto-bank run: " << message << "\n";
  PrintUsage(std::cerr);
  return kUsage;
}

// The largest boleto number: NUMERO_TITULO_BANCO keeps a number of up to 15 digits exact (the
// database's numbers are read back to 15 significant digits).
constexpr double kMaxBoletoNumber = 999999999999999;

// A boleto number as typed: digits only, from 1 to kMaxBoletoNumber.
std::optional<double> BoletoNumber(const std::string& text) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const double n = std::stod(text);
  if (n < 1) return std::nullopt;
  return n;
}

// Parses the words after "run"; returns an error text, or nothing when they are fine. An option
// given twice is an error, never one of the two taken.
std::optional<std::string> Parse(const Args& args, RunOptions& o) {
  if (args.size() < 2) return "EXPORT and DIR are required";
  o.export_name = args[0];
  o.dir = args[1];
  if (const std::string twice = RepeatedOption(args); !twice.empty()) return twice + " is given twice";
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--yes" && o.answer == false) || (a == "--no" && o.answer == true))
      return "--yes and --no are given together";
    o.given.push_back(a);
    auto value = [&](std::optional<std::string>& into) -> bool {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--pagamento") {
      if (!value(o.pagamento)) return "--pagamento needs a number";
    } else if (a == "--arquivo") {
      if (!value(o.arquivo)) return "--arquivo needs a path";
    } else if (a == "--csv") {
      if (!value(o.csv)) return "--csv needs a path";
    } else if (a == "--titulos") {
      if (!value(o.titulos)) return "--titulos needs keys K,K";
    } else if (a == "--notas") {
      if (!value(o.notas)) return "--notas needs keys K,K";
    } else if (a == "--primeiro-boleto") {
      if (!value(o.primeiro_boleto) || !BoletoNumber(*o.primeiro_boleto))
        return "--primeiro-boleto takes a whole number from 1 to " + FloatToStr(kMaxBoletoNumber);
    } else if (a == "--modal") {
      o.modal = true;
    } else if (a == "--reenviar") {
      o.reenviar = true;
    } else if (a == "--script") {
      if (!value(o.script)) return "--script needs a file";
    } else if (a == "--yes") {
      o.answer = true;
    } else if (a == "--no") {
      o.answer = false;
    } else {
      return "unknown option '" + a + "'";
    }
  }
  return std::nullopt;
}

// The options of each kind of export (--yes and --no are every export's).
std::vector<std::string> OptionsOf(const exports::ExportInfo& e) {
  using exports::TipoExport;
  switch (e.tipo) {
    case TipoExport::Gerador: return {"--pagamento", "--arquivo", "--reenviar"};
    case TipoExport::Retorno: return {"--arquivo", "--csv"};
    case TipoExport::Boleto: return {"--titulos", "--primeiro-boleto"};
    case TipoExport::Duplicata:
      return {std::string(e.nome) == "ex_impressao_duplicata_marquesina" ? "--notas" : "--titulos"};
    case TipoExport::Formulario: return {"--modal", "--script"};
    case TipoExport::DBSync:
    case TipoExport::LibExit:
    case TipoExport::Resultado: return {};
  }
  return {};
}

// "K,K,K" as numbers; nothing when a key is not a number.
std::optional<std::vector<double>> Keys(const std::string& text) {
  std::vector<double> keys;
  std::string part;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      double k = 0;
      if (!TryStrToFloat(part, k)) return std::nullopt;
      keys.push_back(k);
      part.clear();
    } else {
      part += text[i];
    }
  }
  return keys;
}

}  // namespace

void WriteCsv(db::DataSet& ds, const std::string& path) {
  // Owner-only: the rows name the suppliers with their documents and accounts. What a run that
  // was killed while it wrote this file left goes first (its partial file is as private).
  RemoveStoppedPartials(path);
  OutputFile out(path, FileAccess::OwnerOnly);
  std::string line;
  for (int i = 0; i < ds.FieldCount(); ++i)
    line += (i ? "," : "") + CsvField(ds.Fields(i).FieldName());
  out.Write(line + "\n");
  if (ds.Active()) {
    // A text column's cells (names, documents, codes from the bank's file) are never run by a
    // spreadsheet as formulas; numbers and dates are written as they stand.
    for (ds.First(); !ds.Eof(); ds.Next()) {
      line.clear();
      for (int i = 0; i < ds.FieldCount(); ++i) {
        if (i) line += ',';
        db::Field& f = ds.Fields(i);
        const bool texto = f.DataType() == db::FieldType::String || f.DataType() == db::FieldType::Unknown;
        if (texto)
          AppendCsvText(f.AsString(), line);
        else
          AppendCsvField(f.AsString(), line);
      }
      out.Write(line + "\n");
    }
  }
  out.Commit();
}

void PrintTitles(db::Database& db, const std::vector<double>& titulos, std::ostream& out) {
  db::Query q(&db);
  q.SQL = {"select numero_titulo, situacao, numero_titulo_banco, situacao_duplicata",
           "  from KEMTO_FIN.TITULO_RECEBER where sequencial_titulo_receber = :t"};
  for (double t : titulos) {
    q.Close();
    q.ParamByName("t").SetAsFloat(t);
    q.Open();
    out << "titulo " << FloatToStr(t);
    if (q.IsEmpty()) {
      out << ": not found\n";
      continue;
    }
    auto f = [&q](const char* name) {
      const std::string v = q.FieldByName(name).AsString();
      return v.empty() ? std::string("-") : v;
    };
    out << " (" << f("numero_titulo") << "): SITUACAO " << f("situacao") << ", NUMERO_TITULO_BANCO "
        << f("numero_titulo_banco") << ", SITUACAO_DUPLICATA " << f("situacao_duplicata") << "\n";
  }
  q.Close();
}

void PrintReturnSummary(host::TF_Processar_Retorno& form, std::ostream& out) {
  db::DataSet& q = *form.Q_Retorno;
  std::map<std::string, int> by_state;
  int rows = 0;
  if (q.Active()) {
    for (q.First(); !q.Eof(); q.Next()) {
      ++rows;
      db::Field* f = q.FindField("SITUACAO");
      ++by_state[f ? f->AsString() : std::string()];
    }
  }
  out << "rows: " << rows << "\n";
  for (const auto& [state, n] : by_state)
    out << "  SITUACAO " << (state.empty() ? "(empty)" : state) << ": " << n << "\n";
  out << "Label8: " << form.Label8->Caption << "\n";
  out << "b_processa: " << (form.b_processa->Enabled ? "enabled" : "disabled") << "\n";
}

namespace {

// A payment's state and file name as the database holds them.
std::pair<std::string, std::string> Envio(db::Database& db, double pagamento) {
  db::Query q(&db);
  q.SQL = {"SELECT SITUACAO, NOME_ARQUIVO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO",
           " WHERE SEQUENCIAL_PAGAMENTO = :p"};
  q.ParamByName("p").SetAsFloat(pagamento);
  q.Open();
  return {q.FieldByName("SITUACAO").AsString(), q.FieldByName("NOME_ARQUIVO").AsString()};
}

// The keys of a selection that the host's rows of it do not hold (`field` the key's column).
std::vector<double> Missing(const std::vector<double>& keys, db::DataSet& rows, const char* field) {
  std::vector<double> found;
  if (rows.Active())
    for (rows.First(); !rows.Eof(); rows.Next()) found.push_back(rows.FieldByName(field).AsFloat());
  std::vector<double> missing;
  for (double k : keys)
    if (std::find(found.begin(), found.end(), k) == found.end() &&
        std::find(missing.begin(), missing.end(), k) == missing.end())
      missing.push_back(k);
  return missing;
}

// A selection the host finds nothing of, in part or in whole, is refused by the keys it does not
// find: nothing is printed, no file written, nothing sent, so no earlier file is replaced by an
// empty one. True when it was refused.
bool RefuseMissing(const std::vector<double>& missing, const char* one, const char* many,
                   const char* not_found_one, const char* not_found_many) {
  if (missing.empty()) return false;
  std::string keys;
  for (double k : missing) keys += (keys.empty() ? "" : ", ") + FloatToStr(k);
  ui::MessageDlg(std::string(missing.size() == 1 ? one : many) + " " + keys + " " +
                     (missing.size() == 1 ? not_found_one : not_found_many) +
                     "! Nada foi impresso.",
                 ui::MsgDlgType::Error, ui::mbOK);
  return true;
}

bool RefuseMissingTitles(const std::vector<double>& missing) {
  return RefuseMissing(missing, "Título", "Títulos", "não encontrado", "não encontrados");
}

}  // namespace

void PrintValidationLog(db::Database& db, const std::string& report, std::ostream& out) {
  db::Query q(&db);
  q.SQL = {"SELECT L.SEQUENCIAL_TITULO_PAGAR, P.NUMERO_TITULO, L.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL,",
           "       L.OBSERVACAO",
           "  FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L",
           "  LEFT JOIN KEMTO_FIN.TITULO_PAGAR P ON P.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR",
           "  LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = L.CODIGO_FORNECEDOR"};
  q.Open();
  if (q.IsEmpty()) return;
  std::cout.flush();
  out << "validation log (" << report << "):\n";
  for (; !q.Eof(); q.Next()) {
    out << "  ";
    if (!q.Fields(0).IsNull())
      out << "title " << q.Fields(1).AsString() << " (key " << q.Fields(0).AsString() << "), ";
    if (!q.Fields(2).IsNull())
      out << "supplier " << q.Fields(2).AsString() << " " << q.Fields(3).AsString() << ": ";
    out << q.Fields(4).AsString() << "\n";
  }
}

namespace {

// Builds the host objects of the export's kind and calls it.
int CallExport(const exports::ExportInfo& e, const RunOptions& o, db::Database& host_db) {
  using exports::TipoExport;
  switch (e.tipo) {
    case TipoExport::Gerador: {
      double numero = 0;
      if (!TryStrToFloat(*o.pagamento, numero))
        return UsageError("--pagamento needs a number, not '" + *o.pagamento + "'");
      host::TF_Enviar_Pagamento_Banco form(&host_db);
      form.LoadPayment(numero);
      // The host hands a payment already sent to a generator only when asked to; the run
      // checks again, inside its write lock, that nobody sent it since it was loaded here.
      const auto antes = Envio(host_db, numero);
      if (antes.first == "E" && !o.reenviar) {
        ui::MessageDlg("O pagamento " + FloatToStr(numero) + " já foi enviado (arquivo " + antes.second +
                           ")! Para gerar o arquivo de novo, informe --reenviar.",
                       ui::MsgDlgType::Error, ui::mbOK);
        return kFailed;
      }
      // The items the host hands over, counted before the generator walks them its own way.
      int quantos = 0;
      db::DataSet& itens = *form.Q_Arquivo;
      if (itens.Active())
        for (itens.First(); !itens.Eof(); itens.Next()) ++quantos;
      if (itens.Active()) itens.First();
      host::TF_Enviar_Pagamento_Banco_Senha senha;
      host::TF_Enviar_Pagamento_Banco* form_ref = &form;
      e.gerador(&form_ref, &senha);
      // Done means the payment recorded as sent by this run: a run cancelled by the log, a file
      // refused by the check, a payment without items end otherwise.
      const auto depois = Envio(host_db, numero);
      if (depois.first != "E" || depois == antes) {
        std::cerr << e.nome << ": the payment was not recorded as sent\n";
        return kFailed;
      }
      // What was sent: the file, the items it carries and the amount it adds up to, to the cent
      // however large.
      std::cout << "remessa: "
                << (remittance::ArquivoRemessa.empty() ? depois.second : remittance::ArquivoRemessa)
                << ", " << quantos << (quantos == 1 ? " item" : " itens") << ", total "
                << remittance::ValorTotalGeradoExato.Text() << "\n";
      return 0;
    }
    case TipoExport::Retorno: {
      host::TF_Processar_Retorno form(&host_db);
      form.Edit2->SetText(*o.arquivo);
      host::TF_Processar_Retorno* form_ref = &form;
      e.retorno(&form_ref);
      if (o.csv) {
        WriteCsv(*form.Q_Retorno, *o.csv);
        std::cout << "result rows written to " << *o.csv << "\n";
      }
      PrintReturnSummary(form, std::cout);
      if (form.linhas_fora_do_resultado > 0) {
        std::cerr << e.nome << ": " << form.linhas_fora_do_resultado
                  << " line(s) of the file could not be read and were left out of the result\n";
        return kLinesLeftOut;
      }
      return 0;
    }
    case TipoExport::Formulario: {
      // An action of the form that failed (its error shown, such as a printer whose spooler
      // failed) fails the run: what it was doing was not done.
      const int antes = ui::App().HandledExceptions();
      e.formulario(nullptr, o.modal);
      if (const int falhas = ui::App().HandledExceptions() - antes; falhas > 0) {
        std::cerr << e.nome << ": " << falhas << " action(s) of the form failed with an error\n";
        return kFailed;
      }
      return 0;
    }
    case TipoExport::Boleto: {
      const auto titulos = Keys(*o.titulos);
      if (!titulos) return UsageError("--titulos needs keys K,K, not '" + *o.titulos + "'");
      const double primeiro = *BoletoNumber(*o.primeiro_boleto);
      if (primeiro + static_cast<double>(titulos->size()) - 1 > kMaxBoletoNumber)
        return UsageError("--primeiro-boleto " + *o.primeiro_boleto + " leaves no number for the " +
                          std::to_string(titulos->size()) + " titles up to " +
                          FloatToStr(kMaxBoletoNumber));
      host::Q_Impressao_Boleto boletos(&host_db);
      boletos.EscolheTitulos(*titulos, primeiro);
      boletos.Open();
      const bool refused = RefuseMissingTitles(Missing(*titulos, boletos, "sequencial_titulo_receber"));
      boletos.Close();
      if (refused) return kFailed;
      print::TRDprint impressora;
      print::ConfiguraDasConfiguracoes(impressora);
      db::DataSet* boletos_ref = &boletos;
      print::TRDprint* impressora_ref = &impressora;
      e.boleto(&boletos_ref, &impressora_ref);
      PrintTitles(host_db, *titulos, std::cout);
      return 0;
    }
    case TipoExport::Duplicata: {
      const bool por_notas = std::string(e.nome) == "ex_impressao_duplicata_marquesina";
      const std::string& lista = por_notas ? *o.notas : *o.titulos;
      const auto chaves = Keys(lista);
      if (!chaves)
        return UsageError(std::string(por_notas ? "--notas" : "--titulos") +
                          " needs keys K,K, not '" + lista + "'");
      host::TF_Nota_Faturada form(&host_db);
      print::ConfiguraDasConfiguracoes(*form.RDPrintDup);
      if (por_notas) {
        form.EscolheNotas(*chaves);
        if (RefuseMissing(Missing(*chaves, *form.Q_Nota_Fiscal, "sequencial_nota_saida"),
                          "Nota fiscal", "Notas fiscais", "não encontrada", "não encontradas"))
          return kFailed;
      } else {
        form.EscolheTitulos(*chaves);
        db::Query titulos(&host_db);
        titulos.SQL = {"select sequencial_titulo_receber from KEMTO_FIN.TITULO_RECEBER",
                       " where sequencial_titulo_receber in",
                       "       (select NUMERO from KEMTO.CLAUSULA_IN where CHAVE = 2)"};
        titulos.Open();
        if (RefuseMissingTitles(Missing(*chaves, titulos, "sequencial_titulo_receber")))
          return kFailed;
      }
      host::TF_Nota_Faturada* form_ref = &form;
      e.duplicata(&form_ref);
      if (por_notas) {
        std::vector<double> titulos;
        db::Query& q = *form.Q_Impressao_Duplicata;
        for (q.First(); !q.Eof(); q.Next())
          titulos.push_back(q.FieldByName("sequencial_titulo_receber").AsFloat());
        PrintTitles(host_db, titulos, std::cout);
      } else {
        PrintTitles(host_db, *chaves, std::cout);
      }
      return 0;
    }
    case TipoExport::DBSync:
    case TipoExport::LibExit:
      return 0;  // run by every call anyway
    case TipoExport::Resultado:
      return 0;  // the command line catches what an operation raises itself
  }
  return 0;
}

}  // namespace

int CmdRun(const Args& args) {
  if (WantsHelp(args)) {
    PrintUsage(std::cout);
    return 0;
  }
  RunOptions o;
  if (auto error = Parse(args, o)) return UsageError(*error);
  const exports::ExportInfo* e = exports::BuscaExport(o.export_name);
  if (!e) return UsageError("unknown export '" + o.export_name + "'");
  if (e->tipo == exports::TipoExport::Gerador && !o.pagamento)
    return UsageError(o.export_name + " needs --pagamento N");
  if (e->tipo == exports::TipoExport::Retorno && !o.arquivo)
    return UsageError(o.export_name + " needs --arquivo FILE");
  if (e->tipo == exports::TipoExport::Boleto && (!o.titulos || !o.primeiro_boleto))
    return UsageError(o.export_name + " needs --titulos K,K and --primeiro-boleto N");
  if (e->tipo == exports::TipoExport::Duplicata) {
    const bool por_notas = o.export_name == "ex_impressao_duplicata_marquesina";
    if (por_notas && !o.notas) return UsageError(o.export_name + " needs --notas K,K");
    if (!por_notas && !o.titulos) return UsageError(o.export_name + " needs --titulos K,K");
  }
  // An option the export does not take is refused, never left unused.
  const std::vector<std::string> options = OptionsOf(*e);
  for (const std::string& option : o.given) {
    if (option == "--yes" || option == "--no" ||
        std::find(options.begin(), options.end(), option) != options.end())
      continue;
    if (option == "--script") return UsageError("--script is for the form operations");
    std::string takes;
    for (const std::string& t : options) takes += (takes.empty() ? "" : ", ") + t;
    return UsageError(option + " is not an option of " + o.export_name +
                      (takes.empty() ? " (it takes only --yes or --no)" : " (it takes " + takes + ")"));
  }
  // What the run reads is never what it writes; a path that is no plain file is refused before
  // anything runs.
  std::istringstream script;
  try {
    if (o.arquivo && e->tipo == exports::TipoExport::Retorno) NoteInput(*o.arquivo);
    if (o.csv) CheckOutputPath(*o.csv);
    if (o.script) script.str(ReadInputFile(*o.script, kMaxSmallInput));
    else if (o.modal && e->tipo == exports::TipoExport::Formulario) CheckTerminalInput();
  } catch (const EInOutError& ex) {
    std::cerr << "kemto-bank run: " << ex.what() << "\n";
    return kFailed;
  }

  ui::ConsoleOptions console_options;
  if (o.answer)
    console_options.answer =
        *o.answer ? ui::ConsoleOptions::Answer::Yes : ui::ConsoleOptions::Answer::No;
  console_options.output_dir = o.dir;
  if (o.arquivo && e->tipo == exports::TipoExport::Gerador) {
    console_options.open_path = *o.arquivo;  // answers the generator's file dialog
    console_options.save_path = *o.arquivo;
  }
  if (o.script) console_options.script = &script;
  ui::ConsoleUi console(std::cin, std::cout, console_options);
  frame::MostraErroNoConsole(console);
  ui::ScopedUi ui_scope(console);

  if (const std::string problem = FolderProblem(o.dir); !problem.empty()) {
    std::cerr << "kemto-bank: " << problem << "\n";
    return kFailed;
  }

  // What the printer layers write and send, and how the spoolers end, as it happens.
  print::SetPrintJournal([](const std::string& line) { std::cout << "print: " << line << "\n" << std::flush; });
  struct JournalReset {
    ~JournalReset() { print::SetPrintJournal(nullptr); }
  } journal_reset;

  frame::Library library;
  std::unique_ptr<db::Connection> connection = db::Connection::OpenFolder(o.dir);
  // The database's files and journals are known once it is open: the CSV is refused onto them,
  // as onto the return file, before the run reads anything.
  try {
    if (o.csv) CheckOutputPath(*o.csv);
  } catch (const EInOutError& ex) {
    std::cerr << "kemto-bank run: " << ex.what() << "\n";
    return kFailed;
  }
  db::Database host_db("HostDatabase");
  host_db.AttachHandle(connection.get());
  int rc = kFailed;
  try {
    // The hand-over also finishes what a remittance run that was stopped after its commit left.
    DBSync(nullptr, connection.get(), nullptr);
    rc = CallExport(*e, o, host_db);
    if (rc == 0 || rc == kLinesLeftOut) {
      if (console.ScriptFaults() > 0) {
        // What the user confirmed stays confirmed; the run says the script did not fit.
        std::cerr << "kemto-bank run: " << console.ScriptFaults()
                  << " line(s) of the script did not fit what the form showed\n";
        rc = kFailed;
      }
      if (console.CancelledPrintDialogs() > 0) {
        std::cerr << "kemto-bank run: " << console.CancelledPrintDialogs()
                  << " print dialog(s) cancelled: what they were for was not printed\n";
        rc = kFailed;
      }
      if (rc != kFailed)
        std::cout << o.export_name << (rc == 0 ? ": done\n" : ": done, some lines left out\n");
    }
  } catch (const EAbort&) {
    std::cerr << o.export_name << ": stopped\n";
    rc = kFailed;
  } catch (const ENotAvailable& ex) {
    std::cerr << "kemto-bank run: " << ex.what() << "\n";
    rc = kNotAvailable;
  } catch (const std::exception& ex) {
    std::cerr << "kemto-bank run: " << o.export_name << " failed: " << ex.what() << "\n";
    rc = kFailed;
  }
  // A generator cancelled by its validation log: the log's rows beside the report's PDF.
  if (e->tipo == exports::TipoExport::Gerador && rc != 0) {
    for (const std::string& report : console.WrittenReports()) {
      if (std::filesystem::path(report).stem().string().rfind("F_Relatorio_Log_Remessa_Pagfor", 0) != 0)
        continue;
      try {
        PrintValidationLog(host_db, report, std::cerr);
      } catch (const std::exception& ex) {
        std::cerr << "kemto-bank run: the validation log could not be read: " << ex.what() << "\n";
      }
    }
  }
  // A routine that left a transaction open has not finished its work: it is undone.
  if (connection->InTransaction()) {
    try {
      connection->Rollback();
    } catch (const std::exception&) {
    }
  }
  ::LibExit();
  host_db.DetachHandle();
  return rc;
}

}  // namespace kb::app
