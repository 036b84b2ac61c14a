// Reading a Bradesco Pag-For return of 100 000 payment lines whose every third line is of payment
// form "30" (a title tracked by the bank: its modality by the tracking code, then its item through
// the host's Q_LocalizaPagamento, two lookups), beside the Itaú CNAB 240 reader on a return of
// the same 100 000 items (one lookup each), in turns in the same run on the same on-disk
// database. BM_PagForReturnVsCnab240 reports both readers' records per second, their ratio, and
// the Pag-For reader against its floor: the same lookups on plain prepared statements plus the
// plain line split of its file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/textfile.h"
#include "returns/returns.h"
#include "return_bench.h"
#include "sizes.h"

namespace {

const int kLines = kbbench::Size(100000, 300);

std::string Digits(long value, size_t width) {
  std::string s = std::to_string(value);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

void Put(std::string& line, int pos, const std::string& text) { line.replace(pos - 1, text.size(), text); }

// Item i's tracking code, when its line is of form "30".
bool Tracked(int item) { return item % 3 == 0; }
std::string TrackingCode(int item) { return "0" + Digits(item, 15); }

// The Pag-For payment confirmation: header, one line per item (paid, "BW"), trailer.
void WritePagFor(const std::string& path) {
  kb::TextFileWriter w;
  w.Rewrite(path);
  std::string header(500, ' ');
  Put(header, 1, "0");
  Put(header, 68, "2");
  w.WriteLn(header);
  for (int item = 1; item <= kLines; ++item) {
    std::string l(500, ' ');
    Put(l, 1, "1");
    Put(l, 3, Digits(item, 15));
    Put(l, 18, "FORNECEDOR " + std::to_string(item));
    Put(l, 96, "237");
    Put(l, 99, "012345");
    Put(l, 105, Digits(item, 13));
    Put(l, 118, "6");
    Put(l, 120, Tracked(item) ? TrackingCode(item) : "D" + std::to_string(item));
    Put(l, 166, "20250815");
    Put(l, 195, Digits(item % 1000 + 1, 8) + "00");
    Put(l, 205, Digits(item % 1000 + 1, 13) + "00");
    Put(l, 250, "01");
    Put(l, 264, Tracked(item) ? "30" : "01");
    Put(l, 266, "20250815");
    Put(l, 279, "BW");
    Put(l, 416, "NF " + std::to_string(item));
    w.WriteLn(l);
  }
  std::string trailer(500, ' ');
  Put(trailer, 1, "9");
  w.WriteLn(trailer);
  w.Close();
}

// The Itaú CNAB 240 return of the same items: one batch, one paid segment A each.
void WriteItau(const std::string& path) {
  kb::TextFileWriter w;
  w.Rewrite(path);
  auto record = [](const char* lote, const char* tipo) {
    std::string l(240, ' ');
    Put(l, 1, "341");
    Put(l, 4, lote);
    Put(l, 8, tipo);
    return l;
  };
  w.WriteLn(record("0000", "0"));
  std::string batch = record("0001", "1");
  Put(batch, 12, "01");
  w.WriteLn(batch);
  for (int item = 1; item <= kLines; ++item) {
    std::string l = record("0001", "3");
    Put(l, 14, "A");
    Put(l, 21, "237");
    Put(l, 24, "01234");
    Put(l, 30, Digits(item, 12));
    Put(l, 44, "FORNECEDOR " + std::to_string(item));
    Put(l, 74, std::to_string(item));
    Put(l, 94, "15082025");
    Put(l, 120, Digits(item % 1000 + 100, 15));
    Put(l, 155, "15082025");
    Put(l, 163, Digits(item % 1000 + 100, 15));
    Put(l, 231, "00");
    w.WriteLn(l);
  }
  w.WriteLn(record("0001", "5"));
  w.WriteLn(record("9999", "9"));
  w.Close();
}

// The on-disk database with every item (a modality for each) and every third item's tracked
// modality, the data module on it, and both files.
struct Setup {
  kbbench::ReturnItemsFolder folder{"kb_bench_pagfor_return", kLines, 237};
  kb::db::Connection& connection = *folder.connection;
  std::string pagfor = folder.dir + "/pagfor.ret";
  std::string itau = folder.dir + "/itau.ret";

  Setup() {
    connection.StartTransaction();
    kb::db::Query modality(&kb::frame::Data_Base());
    modality.SQL = {"insert into KEMTO_FIN.TITULO_PAGAR_MODALIDADE",
                    "  (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO,",
                    "   CODIGO_RASTREAMENTO)",
                    "values (:modalidade, :titulo, '30', :codigo)"};
    for (int i = 3; i <= kLines; i += 3) {
      modality.ParamByName("modalidade").SetAsInteger(700000 + i);
      modality.ParamByName("titulo").SetAsInteger(500000 + i);
      modality.ParamByName("codigo").SetAsString(TrackingCode(i));
      modality.ExecSQL();
    }
    connection.Commit();
    WritePagFor(pagfor);
    WriteItau(itau);
  }
};

double MsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t SplitLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  size_t lines = 0;
  while (std::getline(in, line)) lines += line.size() > 400;
  return lines;
}

// The lookups of the Pag-For run on plain prepared statements: the payment items by key, the
// tracked modalities by code, and their items by modality.
double PlainLookups(kb::db::Connection& c) {
  std::vector<double> items, modalities;
  std::vector<kb::Variant> codes;
  for (int i = 1; i <= kLines; ++i) {
    if (Tracked(i)) {
      modalities.push_back(700000 + i);
    } else {
      items.push_back(i);
    }
  }
  const std::string item_sql =
      "Select rownum, id_titulo_pagar_modalidade from kemto_fin.item_pagamento_eletronico\r\n"
      " where sequencial_item_pagamento = :sequencial\r\n"
      "   and (retorno <> 'O' or retorno is null)";
  const std::string modality_sql =
      "select sequencial_item_pagamento from KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO\r\n"
      " where id_titulo_pagar_modalidade = :sequencial";
  kb::db::Query code(&kb::frame::Data_Base());
  code.SQL = {"Select rownum, id_titulo_pagar_modalidade from kemto_fin.titulo_pagar_modalidade ",
              " where codigo_rastreamento = :codigo_rastreamento "};
  return MsOf([&] {
    kb::db::RawRun(c, item_sql, {}, "sequencial", items);
    for (int i = 3; i <= kLines; i += 3) {
      code.ParamByName("codigo_rastreamento").SetAsString(TrackingCode(i));
      code.Open();
      benchmark::DoNotOptimize(code.IsEmpty());
    }
    kb::db::RawRun(c, modality_sql, {}, "sequencial", modalities);
  });
}

void BM_PagForReturnVsCnab240(benchmark::State& state) {
  static Setup s;
  kb::host::TF_Processar_Retorno form(&kb::frame::Data_Base());
  kb::host::TF_Processar_Retorno* form_var = &form;
  for (auto _ : state) {
    double pagfor = 1e300, itau = 1e300, lookups = 1e300, split = 1e300;
    s.connection.StartTransaction();
    for (int round = 0; round < 3; ++round) {
      s.folder.SentFrom(237);
      form.Edit2->Text = s.pagfor;
      pagfor = std::min(pagfor, MsOf([&] { kb::returns::ProcessarRetornoBradesco(form_var); }));
      if (form.Q_Retorno->RecordCount() != kLines) return state.SkipWithError("Pag-For: items missed");
      s.folder.SentFrom(341);  // the same items, of the Itaú file
      form.Edit2->Text = s.itau;
      itau = std::min(itau, MsOf([&] { kb::returns::ProcessarRetornoItau(form_var); }));
      if (form.Q_Retorno->RecordCount() != kLines) return state.SkipWithError("Itaú: items missed");
      lookups = std::min(lookups, PlainLookups(s.connection));
      split = std::min(split, MsOf([&] { benchmark::DoNotOptimize(SplitLines(s.pagfor)); }));
    }
    s.connection.Commit();
    state.counters["pagfor_ms"] = pagfor;
    state.counters["cnab240_ms"] = itau;
    state.counters["pagfor_records_per_s"] = kLines / (pagfor / 1000);
    state.counters["cnab240_records_per_s"] = kLines / (itau / 1000);
    state.counters["pagfor_vs_cnab240"] = pagfor / itau;
    state.counters["floor_ms"] = lookups + split;
    state.counters["pagfor_vs_floor"] = pagfor / (lookups + split);
  }
}
BENCHMARK(BM_PagForReturnVsCnab240)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
