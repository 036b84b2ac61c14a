// kemto-bank run EXPORT DIR [options]: plays the ERP's host for one exported operation: loads
// the library, opens the database folder, hands the connection over with DBSync, builds the host
// objects the export takes, calls it and calls LibExit. The connection runs as the ERP's does
// (its session parameters say "SHARED AUTOCOMMIT"): every statement is committed as it runs
// unless a routine holds a transaction of its own, so no run keeps the database locked for
// longer than its own writes need.
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/boleto_query.h"
#include "host/nota_faturada.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/print/raw_text.h"
#include "platform/print/rdprint.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"

namespace kb::app {

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr int kNotAvailable = 3;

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
  std::optional<std::string> script;  // --script: the actions and answers of the forms
  std::optional<bool> answer;  // --yes / --no
};

void PrintUsage(std::ostream& out) {
  out << "Usage: kemto-bank run EXPORT DIR [options]\n"
         "  generators (ex_gera_pagamento_eletronico_*): --pagamento N [--arquivo PATH]\n"
         "      the file is named by the account's parameters; --arquivo PATH only answers\n"
         "      the question asked when that file exists already (once: the name, upper-cased,\n"
         "      must not exist either, else the run is cancelled)\n"
         "  return readers (ex_processar_retorno_*):     --arquivo FILE [--csv OUT]\n"
         "  boletos (ex_imprime_boletos_nota_saida_*, ex_impressao_boleto_morelho):\n"
         "                                               --titulos K,K --primeiro-boleto N\n"
         "  ex_impressao_duplicata_marquesina:           --notas K,K\n"
         "  ex_impressao_duplicata_durvalese:            --titulos K,K\n"
         "  form operations (ex_instrucao, ex_impressao_cheque_pradone): [--modal] [--script FILE]\n"
         "    (the script's lines act on the forms and answer the dialogs; without one they are\n"
         "    read from the terminal; README.md lists them)\n"
         "  every export: [--yes | --no] answers the confirmations\n"
         "Exports:\n";
  for (const auto& e : exports::TabelaExports())
    out << "  " << e.ordinal << "  " << e.nome << "  (" << e.rotina << ")\n";
}

int UsageError(const std::string& message) {
  std::cerr << "kemto-bank run: " << message << "\n";
  PrintUsage(std::cerr);
  return kUsage;
}

// Parses the words after "run"; returns an error text, or nothing when they are fine.
std::optional<std::string> Parse(const Args& args, RunOptions& o) {
  if (args.size() < 2) return "EXPORT and DIR are required";
  o.export_name = args[0];
  o.dir = args[1];
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      if (!value(o.primeiro_boleto)) return "--primeiro-boleto needs a number";
    } else if (a == "--modal") {
      o.modal = true;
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

}  // namespace

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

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
  std::ofstream out(path, std::ios::binary);
  if (!out) throw EInOutError("Cannot create file \"" + path + "\"");
  for (int i = 0; i < ds.FieldCount(); ++i)
    out << (i ? "," : "") << CsvField(ds.Fields(i).FieldName());
  out << "\n";
  if (ds.Active()) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      for (int i = 0; i < ds.FieldCount(); ++i)
        out << (i ? "," : "") << CsvField(ds.Fields(i).AsString());
      out << "\n";
    }
  }
  if (!out.flush()) throw EInOutError("Cannot write file \"" + path + "\"");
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

void PrintErrorForm(ui::ConsoleUi& console, std::ostream& out) {
  console.OnModal("F_Erro", [&out](ui::Form& form) {
    const auto* memo = form.Find<ui::Memo>("Memo1");
    std::string text;
    if (memo)
      for (const auto& line : memo->Lines) text += (text.empty() ? "" : "\n") + line;
    out << "Error: " << text << "\n";
    return ui::ModalResult::Ok;
  });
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
      host::TF_Enviar_Pagamento_Banco_Senha senha;
      host::TF_Enviar_Pagamento_Banco* form_ref = &form;
      e.gerador(&form_ref, &senha);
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
      return 0;
    }
    case TipoExport::Formulario:
      e.formulario(nullptr, o.modal);
      return 0;
    case TipoExport::Boleto: {
      const auto titulos = Keys(*o.titulos);
      if (!titulos) return UsageError("--titulos needs keys K,K, not '" + *o.titulos + "'");
      double primeiro = 0;
      if (!TryStrToFloat(*o.primeiro_boleto, primeiro))
        return UsageError("--primeiro-boleto needs a number, not '" + *o.primeiro_boleto + "'");
      host::Q_Impressao_Boleto boletos(&host_db);
      boletos.EscolheTitulos(*titulos, primeiro);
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
      } else {
        form.EscolheTitulos(*chaves);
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
  }
  return 0;
}

}  // namespace

int CmdRun(const Args& args) {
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
  if (o.script && e->tipo != exports::TipoExport::Formulario)
    return UsageError("--script is for the form operations");
  std::ifstream script;
  if (o.script) {
    script.open(*o.script, std::ios::binary);
    if (!script) {
      std::cerr << "kemto-bank run: cannot read the script " << *o.script << "\n";
      return kFailed;
    }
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
  PrintErrorForm(console, std::cout);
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
  db::Database host_db("HostDatabase");
  host_db.AttachHandle(connection.get());
  int rc = kFailed;
  try {
    DBSync(nullptr, connection.get(), nullptr);
    rc = CallExport(*e, o, host_db);
    if (rc == 0) {
      std::cout << o.export_name << ": done\n";
      if (console.ScriptFaults() > 0) {
        // What the user confirmed stays confirmed; the run says the script did not fit.
        std::cerr << "kemto-bank run: " << console.ScriptFaults()
                  << " line(s) of the script did not fit what the form showed\n";
        rc = kFailed;
      }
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
