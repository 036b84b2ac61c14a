#include "printing/printing_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/settings.h"

namespace kbtest {

void CadastroBase(TestDatabase& db) {
  db.Script(R"(
INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC)
  VALUES (1, 'Kemto Indústria e Comércio Ltda', '11.222.333/0001-81');
INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF, OBRIGATORIO_BANCO_PAGAR, CODIGO_COOPERATIVA)
  VALUES (1, 0, 1);
INSERT INTO KEMTO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC,
    INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, ENDERECO_COBRANCA,
    NUMERO_COBRANCA, BAIRRO_COBRANCA, CEP_COBRANCA, CIDADE_COBRANCA, UF_COBRANCA) VALUES
  (1, 'Alfa Ltda', 'J', '11.444.777/0001-61', 'IE-ALFA', 'Rua Z', '99', 'Bairro Z',
   '09999-999', 'Santos', 'SP', 'Rua A', '10', 'Centro', '01000-000', 'São Paulo', 'SP'),
  (2, 'Beta ME', 'J', '22.333.444/0001-05', 'IE-BETA', 'Av. B', NULL, 'Vila Nova',
   '13000-000', 'Campinas', 'SP', NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 'José das Três Marias', 'F', '529.982.247-25', 'ISENTO', 'Sítio Açude', NULL,
   'Zona Rural', '37200-000', 'Lavras', 'MG', NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 'Gama Comércio', 'J', '11.444.777/0001-61', '407.123.456.789', 'Rua G', '7', 'Centro',
   '13200-000', 'Jundiaí ', 'SP', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO KEMTO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME) VALUES (5, 'Rep Cinco');
INSERT INTO KEMTO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO,
    VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, OBSERVACAO)
  VALUES (1, 'DUPLICATA MERCANTIL', 100, 3.5, 'Obs especie');
INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (341, 'ITAU UNIBANCO S.A.');
)");
}

void TitulosBoleto(TestDatabase& db) {
  const std::string a(60, 'A'), b(60, 'B'), c(60, 'C');
  db.Script(R"(
INSERT INTO KEMTO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_CLIENTE,
    CODIGO_REPRESENTANTE, ID_ESPECIE_COBRANCA, NUMERO_TITULO, DATA_EMISSAO,
    DATA_VENCIMENTO, VALOR, DESCONTO, DATA_DESCONTO, MORA) VALUES
  (11, 1, 5, 1, 'T-001', '2024-03-01 00:00:00', '2024-04-01 00:00:00', 1234.56, 10,
   '2024-03-25 00:00:00', 0.001),
  (12, 2, 5, 1, 'T-002', '2024-03-02 00:00:00', '2024-04-02 00:00:00', 100, NULL, NULL, 0.002),
  (13, 2, NULL, 1, 'T-003', '2024-03-03 10:30:00', '2024-04-03 00:00:00', 99.99, NULL, NULL, 0);
INSERT INTO KEMTO_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO,
    SEQUENCIAL_TITULO_RECEBER, OBSERVACAO2) VALUES
  (1, 11, '123'), (2, 11, '124'), (3, 12, ')" + a + R"('), (4, 12, ')" + b + R"('),
  (5, 12, ')" + c + R"(');
)");
}

void TitulosDurvalese(TestDatabase& db) {
  db.Script(R"(
INSERT INTO KEMTO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_CLIENTE,
    CODIGO_REPRESENTANTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, NUMERO_TITULO, DATA_EMISSAO,
    DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, DESCONTO, DATA_DESCONTO, ABATIMENTO,
    SITUACAO_DUPLICATA) VALUES
  (21, 1, 5, 1, 341, 'D-001', '2024-03-05 00:00:00', '2024-04-05 00:00:00',
   '2024-04-01 00:00:00', 1234.56, 10, '2024-03-30 00:00:00', NULL, 'G'),
  (22, 3, NULL, 1, NULL, 'D-002', '2024-03-06 00:00:00', '2024-03-06 00:00:00', NULL, 45, 3,
   NULL, 5, 'G'),
  (23, 2, 5, 1, NULL, 'D-003', '2024-03-07 00:00:00', '2024-04-07 00:00:00', NULL, 200, NULL,
   NULL, NULL, 'G');
INSERT INTO KEMTO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE,
    DATA_EMISSAO, DATA_SAIDA) VALUES (601, 77, 1, '2024-03-05 00:00:00', '2024-03-06 00:00:00');
INSERT INTO KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,
    SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, ID_VENDA_PDV) VALUES
  (21, 601, NULL, NULL), (22, NULL, 610, 950);
INSERT INTO KEMTO_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO,
    SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4) VALUES
  (11, 21, '01', 'NF 77', 'A', 300.5), (12, 21, '02', 'NF 77', 'B', 300.5),
  (13, 21, '03', 'NF 78', 'C', 316.78), (14, 21, '04', 'NF 78', 'D', 316.78);
INSERT INTO KEMTO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE) VALUES (610, 3);
INSERT INTO KEMTO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,
    DESCONTO_CONTRATUAL) VALUES (6101, 610, 2);
INSERT INTO KEMTO_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, CAMPO_MODIFICACAO)
  VALUES (20, 'CONCESSÃO DE ABATIMENTO', 'A');
INSERT INTO KEMTO_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER,
    CODIGO_INSTRUCAO_COBRANCA, DATA) VALUES (1, 22, 20, '2024-03-06 00:00:00');
INSERT INTO KEMTO_FIN.VENDA_PDV (ID_VENDA_PDV, ID_PROPRIEDADE_RURAL) VALUES (950, 95);
INSERT INTO KEMTO_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, INSCRICAO_PRODUTOR, ENDERECO,
    CIDADE, CEP, UF) VALUES (95, 'PR-123', 'Fazenda Boa Vista', 'Ijaci', NULL, 'MG');
)");
}

void NotasMarquesina(TestDatabase& db) {
  db.Script(R"(
INSERT INTO KEMTO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE,
    DATA_EMISSAO, SEQUENCIAL_ROMANEIO) VALUES
  (701, 42, 4, '2024-03-10 00:00:00', 9), (702, 43, 4, '2024-03-11 00:00:00', 9);
INSERT INTO KEMTO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_CLIENTE, NUMERO_TITULO,
    DATA_EMISSAO, DATA_VENCIMENTO, VALOR, SITUACAO_DUPLICATA) VALUES
  (31, 4, 'M-31', '2024-03-10 00:00:00', '2024-04-10 00:00:00', 1234.5, 'G'),
  (32, 4, 'M-32', '2024-03-11 00:00:00', '2024-05-10 00:00:00', 3042854.94, NULL);
INSERT INTO KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,
    SEQUENCIAL_NOTA_SAIDA) VALUES (31, 701), (32, 702);
)");
}

PrinterSettings::PrinterSettings(std::vector<std::pair<std::string, std::string>> values)
    : values_(std::move(values)) {
  for (const auto& [k, v] : values_) kb::Settings::Instance().Set("printer", k, v);
}

PrinterSettings::~PrinterSettings() {
  for (const auto& [k, v] : values_) kb::Settings::Instance().Set("printer", k, "");
}

TempFolder::TempFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("kb_" + name + "_" + std::to_string(::getpid()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FakeSpooler(const std::filesystem::path& folder, const std::string& record,
                        int status) {
  const std::string path = (folder / "fake-lp").string();
  std::ofstream out(path);
  out << "#!/bin/sh\n"
      << "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << record << "'\n"
      << "echo 'request id is fake-1'\n"
      << "exit " << status << "\n";
  out.close();
  ::chmod(path.c_str(), 0755);
  return path;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace kbtest
