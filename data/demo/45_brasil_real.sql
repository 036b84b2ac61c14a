-- Demo Banco do Brasil and Banco Real CNAB 240 payments, both paid on 15/03/2024.
-- Account 18 at Banco do Brasil (bank 1), payment 18: one batch for each group of the file:
-- credits to Banco do Brasil and to other banks (each clearing code), DOCs, an order of payment
-- (no favoured account), boletos of purpose 98 (one without a value in its bar code), bills with
-- and without the FGTS complement, and each tax form (DARF, GPS, DARF Simples, DARJ, GARE),
-- items 1801 to 1814.
-- Account 19 at Banco Real (bank 356), payment 19: a credit, a boleto (J without J-52) whose
-- nominal value 108.00 is 100.00 paid with 7.00 of additions and 15.00 of discounts, a TED, the
-- tax forms DARF, GPS, DARF Simples and GARE, a DARJ (21) sent as a credit, and the vehicle taxes
-- 25, 26 and 27, items 1901 to 1911. Every supplier's CNPJ and CPF carry valid check digits (the
-- Banco Real writer checks them) and the bar codes their digits.
-- tests/golden/brasil_cnab240.rem and real_cnab240.rem are these payments' files.

INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO_BANCARIO, CODIGO_ISPB, LEIAUTE_PAGFOR,
    VERSAO_LEIAUTE_ARQUIVO_PAGFOR, VERSAO_LEIAUTE_LOTE_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR,
    REMESSA_PAGAMENTO_ELETRONICO, RETORNO_PAGAMENTO_ELETRONICO) VALUES
  (356, 'BANCO ABN AMRO REAL S.A.', '5', '33066408', 'CNAB 240', '040', '030', '00000',
   'ex_gera_pagamento_eletronico_real', 'ex_processar_retorno_real');

INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
  VALUES (180, 1, '1234', '5', 'BANCO DO BRASIL - PAULISTA'),
         (190, 356, '0756', NULL, 'BANCO REAL - MOOCA');

-- The demo points the remittance directories at the demo folder when it runs.
INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA,
    DIGITO_CONTA, NOME, CODIGO_EMPRESA)
  VALUES (18, 180, '98765', 'X', 'BANCO DO BRASIL PAGAMENTOS', 1),
         (19, 190, '3012345', '8', 'BANCO REAL PAGAMENTOS', 1);

-- Banco do Brasil's payment agreement; Banco Real reads none.
INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE,
    SEQUENCIAL_PAGA_ELETRONICO, DIRETORIO_ARQUIVO_REMESSA, TIPO_INSCRICAO_EMPRESA, CNPJ_EMPRESA,
    RAZAO_SOCIAL_EMPRESA, ENDERECO, CIDADE, CEP, COMPLEMENTO_CEP, UF, CODIGO_CONVENIO_PAGAMENTO)
  VALUES (18, 0, 'remessa', 2, '11.222.333/0001-81', 'Kemto Indústria e Comércio Ltda',
          'Av. Paulista, 1578 - 12º andar', 'São Paulo', '01310', '200', 'SP', '123456'),
         (19, 0, 'remessa', 2, '11.222.333/0001-81', 'Kemto Indústria e Comércio Ltda',
          'Av. Paulista, 1578 - 12º andar', 'São Paulo', '01310', '200', 'SP', NULL);

-- The payees.
INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO,
    NUMERO_ENDERECO, BAIRRO, CIDADE, CEP, UF, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA,
    CONTA_CORRENTE, DIGITO_CONTA_CORRENTE) VALUES
  (1801, 'J', 'Papelaria Sé Ltda', '18.192.000/0101-69', 'Rua Direita', '120', 'Sé', 'São Paulo',
   '01002-000', 'SP', 1, '3064', '2', '0012345', '7'),
  (1802, 'J', 'Móveis Planalto Ltda', '18.192.000/0202-02', 'Avenida Rebouças', '1500',
   'Pinheiros', 'São Paulo', '05402-000', 'SP', 341, '0350', NULL, '22334', ' 5'),
  (1803, 'J', 'Ferragens Bom Jesus Ltda', '18.192.000/0303-56', 'Rua Vergueiro', '3200',
   'Vila Mariana', 'São Paulo', '04101-300', 'SP', 237, '1425', '7', '0054321', '9'),
  (1804, 'J', 'Laboratório Análise Ltda', '18.192.000/0404-08', 'Rua Augusta', '900',
   'Consolação', 'São Paulo', '01305-100', 'SP', 33, '1234', '0', '13000123', '4'),
  (1805, 'F', 'Antônio Carlos Souza', '123.456.789-09', 'Rua Tabapuã', '45', 'Itaim Bibi',
   'São Paulo', '04533-010', 'SP', NULL, NULL, NULL, NULL, NULL),
  (1806, 'J', 'Editora Horizonte S.A.', '18.192.000/0505-43', 'Rua Bela Cintra', '700',
   'Consolação', 'São Paulo', '01415-000', 'SP', 1, '3064', '2', '0077001', '1'),
  (1807, 'J', 'Distribuidora Litoral Ltda', '18.192.000/0606-97', 'Avenida Ana Costa', '255',
   'Gonzaga', 'Santos', '11060-001', 'SP', 341, '0350', NULL, '12345', '6'),
  (1808, 'J', 'Companhia Paulista de Energia', '18.192.000/0707-30', 'Avenida Paulista', '2000',
   'Bela Vista', 'São Paulo', '01310-200', 'SP', NULL, NULL, NULL, NULL, NULL),
  (1809, 'J', 'Caixa Econômica Federal', '00.360.305/0001-04', 'Setor Bancário Sul',
   'Quadra 4', 'Asa Sul', 'Brasília', '70092-900', 'DF', NULL, NULL, NULL, NULL, NULL),
  (1810, 'J', 'Receita Federal do Brasil', '18.192.000/0808-84', 'Esplanada dos Ministérios',
   'Bloco P', 'Zona Cívico-Administrativa', 'Brasília', '70048-900', 'DF', NULL, NULL, NULL,
   NULL, NULL),
  (1811, 'J', 'Secretaria de Fazenda do Rio de Janeiro', '18.192.000/1010-40',
   'Avenida Presidente Vargas', '670', 'Centro', 'Rio de Janeiro', '20071-001', 'RJ', NULL, NULL,
   NULL, NULL, NULL),
  (1812, 'J', 'Secretaria da Fazenda do Estado de São Paulo', '18.192.000/1111-94',
   'Avenida Rangel Pestana', '300', 'Sé', 'São Paulo', '01017-911', 'SP', NULL, NULL, NULL, NULL,
   NULL),
  (1901, 'J', 'Cerâmica Mooca Ltda', '19.192.000/0101-21', 'Rua da Mooca', '800', 'Mooca',
   'São Paulo', '03104-000', 'SP', 356, '0756', NULL, '1234567', '3'),
  (1902, 'J', 'Gráfica Progresso Ltda', '19.192.000/0202-75', 'Rua do Gasômetro', '410', 'Brás',
   'São Paulo', '03004-000', 'SP', 356, '0756', NULL, '7654321', '0'),
  (1903, 'J', 'Transportadora Rodovia Ltda', '19.192.000/0303-19', 'Rodovia Anhanguera', 'km 30',
   'Perus', 'São Paulo', '05207-000', 'SP', 237, '2020', '3', '0123456', '7'),
  (1904, 'J', 'Receita Federal do Brasil', '19.192.000/0404-62', 'Esplanada dos Ministérios',
   'Bloco P', 'Zona Cívico-Administrativa', 'Brasília', '70048-900', 'DF', NULL, NULL, NULL,
   NULL, NULL),
  (1905, 'J', 'Secretaria de Fazenda do Rio de Janeiro', '19.192.000/0505-06',
   'Avenida Presidente Vargas', '670', 'Centro', 'Rio de Janeiro', '20071-001', 'RJ', NULL, NULL,
   NULL, NULL, NULL),
  (1906, 'J', 'Secretaria da Fazenda do Estado de São Paulo', '19.192.000/0606-50',
   'Avenida Rangel Pestana', '300', 'Sé', 'São Paulo', '01017-911', 'SP', NULL, NULL, NULL, NULL,
   NULL);

-- The titles. 18001 carries a rebate; 18006 expenses and a boleto fee; 18007 a 10 % discount
-- until after the payment date; 18010 and 18014 are five days late. 19001 carries a rebate;
-- 19002 is three days late,
-- with expenses, a rebate and a 5 % discount; 19004 and 19008 are five days late, 19005 two.
INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR,
    NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, DESPESAS,
    TAXA_BOLETO, MULTA, MORA_DIARIA, ABATIMENTO, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO1,
    NOSSO_NUMERO) VALUES
  (18001, 1, 1801, 'NF 1180', '2024-02-15 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 1500.00, 0, 0, 0, 0, 15.00, 0, NULL, NULL, NULL),
  (18002, 1, 1802, 'NF 2270', '2024-02-20 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 7200.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18003, 1, 1803, 'NF 3391', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 1200.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18004, 1, 1804, 'NF 4402', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 2500.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18005, 1, 1805, 'RPA 18', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 350.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18006, 1, 1806, 'NF 5600', '2024-02-25 00:00:00', '2024-03-25 00:00:00', '2024-03-25 00:00:00', 450.00, 2.00, 1.50, 0, 0, 0, 0, NULL, NULL, '12345670000000123'),
  (18007, 1, 1807, 'NF 6711', '2024-02-28 00:00:00', '2024-03-28 00:00:00', '2024-03-28 00:00:00', 300.00, 0, 0, 0, 0, 0, 10, 'P', '2024-03-20 00:00:00', '98765'),
  (18008, 1, 1808, 'CONTA 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 187.36, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18009, 1, 1809, 'FGTS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 612.80, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18010, 1, 1810, 'DARF IRRF 02/2024', '2024-03-01 00:00:00', '2024-03-10 00:00:00', '2024-03-10 00:00:00', 1234.56, 0, 0, 20.00, 1.00, 0, 0, NULL, NULL, NULL),
  (18011, 1, 1810, 'GPS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 845.20, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18012, 1, 1810, 'DAS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 150.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18013, 1, 1811, 'DARJ 2024/000123', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 530.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (18014, 1, 1812, 'GARE ICMS 02/2024', '2024-03-01 00:00:00', '2024-03-10 00:00:00', '2024-03-10 00:00:00', 3128.00, 0, 0, 64.00, 1.60, 0, 0, NULL, NULL, NULL),
  (19001, 1, 1901, 'NF 9010', '2024-02-15 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 1000.00, 0, 0, 0, 0, 20.00, 0, NULL, NULL, NULL),
  (19002, 1, 1902, 'NF 9020', '2024-02-12 00:00:00', '2024-03-12 00:00:00', '2024-03-12 00:00:00', 108.00, 5.00, 0, 2.00, 0.30, 10.00, 5, 'P', '2024-03-20 00:00:00', '12345678'),
  (19003, 1, 1903, 'CT-e 9030', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 2750.10, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (19004, 1, 1904, 'DARF IRRF 02/2024', '2024-03-01 00:00:00', '2024-03-10 00:00:00', '2024-03-10 00:00:00', 1236.56, 0, 0, 20.00, 1.00, 0, 0, NULL, NULL, NULL),
  (19005, 1, 1904, 'GPS 02/2024', '2024-03-01 00:00:00', '2024-03-13 00:00:00', '2024-03-13 00:00:00', 890.40, 0, 0, 8.90, 0.50, 0, 0, NULL, NULL, NULL),
  (19006, 1, 1904, 'DAS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 150.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (19007, 1, 1905, 'DARJ 2024/000456', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 530.00, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (19008, 1, 1906, 'GARE ICMS 02/2024', '2024-03-01 00:00:00', '2024-03-10 00:00:00', '2024-03-10 00:00:00', 3128.00, 0, 0, 64.00, 1.60, 0, 0, NULL, NULL, NULL),
  (19009, 1, 1906, 'IPVA 2024 1/3', '2024-01-10 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 1530.75, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (19010, 1, 1906, 'LICENCIAMENTO 2024', '2024-01-10 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 160.22, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL),
  (19011, 1, 1906, 'DPVAT 2024', '2024-01-10 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 5.23, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL);

INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, CODIGO_EMPRESA, NUMERO_PAGAMENTO,
    DATA_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO, REMESSA_PIX)
  VALUES (18, 1, 18, '2024-03-15 00:00:00', 18, 'A', 0),
         (19, 1, 19, '2024-03-15 00:00:00', 19, 'A', 0);

-- Credits and boletos. Purpose "20" pays suppliers, "98" is Banco do Brasil's "diversos" (its
-- boletos), "22" bills and taxes. VALOR_BRUTO is what the bank pays. The clearing code the
-- item carries: "018" (TED, or a DOC below 5000.00), "18" as typed.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    CODIGO_COMPENSACAO, CODIGO_BARRA_BOLETO, TIPO_PESSOA_SACADOR, CNPJ_CPF_SACADOR,
    RAZAO_SOCIAL_SACADOR) VALUES
  (1801, 18, 18001, '01', '20', 1485.00, NULL, NULL, NULL, NULL, NULL),
  (1802, 18, 18002, '01', '20', 7200.00, '018', NULL, NULL, NULL, NULL),
  (1803, 18, 18003, '03', '20', 1200.00, '018', NULL, NULL, NULL, NULL),
  (1804, 18, 18004, '03', '20', 2500.00, '18', NULL, NULL, NULL, NULL),
  (1805, 18, 18005, '10', '20', 350.00, NULL, NULL, NULL, NULL, NULL),
  (1806, 18, 18006, '30', '98', 453.50, NULL, '00198966600000450000000001234567000000012317',
   NULL, NULL, NULL),
  (1807, 18, 18007, '30', '98', 270.00, NULL, '34198000000000000001090012345670350123456000',
   'J', '18.192.000/0909-28', 'Fomento Paulista S.A.'),
  (1901, 19, 19001, '01', '20', 980.00, '000', NULL, NULL, NULL, NULL),
  (1902, 19, 19002, '30', '20', 100.00, NULL, '35691965300000108000756301234500000012345678',
   NULL, NULL, NULL),
  (1903, 19, 19003, '41', '20', 2750.10, '018', NULL, NULL, NULL, NULL);

-- Bills by their bar codes: electricity, and FGTS with its complement (segment W).
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    CODIGO_BARRA_BOLETO, CODIGO_RECEITA_TRIBUTO, TIPO_CONTRIBUINTE, ID_CONTRIBUINTE,
    PAGAMENTO_FGTS, ID_FGTS, NUMERO_LACRE_CONECT_SOCIAL, DIGITO_LACRE_CONECT_SOCIAL) VALUES
  (1808, 18, 18008, '11', '22', 187.36, '83640000001873600480001234567890120324000001', NULL,
   NULL, NULL, 0, NULL, NULL, NULL),
  (1809, 18, 18009, '11', '22', 612.80, '85670000006128002391122233300018120240300007', '0115',
   '1', '11.222.333/0001-81', 1, '1234567890123456', '123456789', '1');

-- Taxes without bar code, the company as the taxpayer.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    CODIGO_RECEITA_TRIBUTO, TIPO_CONTRIBUINTE, ID_CONTRIBUINTE, NOME_CONTRIBUINTE, EXERCICIO,
    NUMERO_REFERENCIA_TRIBUTO, VALOR_OUTRAS_ENTIDADES, VALOR_RECEITA_BRUTA_ACUMULADA,
    INSCRICAO_ESTADUAL_TRIBUTO, CODIGO_DIVIDA_ATIVA, NUMERO_PARCELA_NOTIFICACAO, RENAVAM,
    UNIDADE_FEDERATIVA, CODIGO_MUNICIPIO, PLACA) VALUES
  (1810, 18, 18010, '16', '22', 1261.56, '0561', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', '98765', 2.00, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL),
  (1811, 18, 18011, '17', '22', 890.40, '2100', '1', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 45.20, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL),
  (1812, 18, 18012, '18', '22', 150.00, '6106', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', NULL, 0, 100000.00, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL),
  (1813, 18, 18013, '21', '22', 530.00, '0317', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 0, NULL, '12.345.678', NULL, NULL, NULL,
   NULL, NULL, NULL),
  (1814, 18, 18014, '22', '22', 3200.00, '0462', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 0, NULL, '110.042.490.114',
   '1234567890123', '7', NULL, NULL, NULL, NULL),
  (1904, 19, 19004, '16', '22', 1261.56, '0561', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', '98765', 0, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL),
  (1905, 19, 19005, '17', '22', 900.30, '2100', '1', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL),
  (1906, 19, 19006, '18', '22', 150.00, '6106', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', NULL, 0, 100000.00, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL),
  (1907, 19, 19007, '21', '22', 530.00, '0317', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 0, NULL, '12.345.678', NULL, NULL, NULL,
   NULL, NULL, NULL),
  (1908, 19, 19008, '22', '22', 3200.00, '0462', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, 0, NULL, '110.042.490.114',
   '1234567890123', '7', NULL, NULL, NULL, NULL),
  (1909, 19, 19009, '25', '22', 1530.75, '1031', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '2024', NULL, 0, NULL, NULL, NULL, '1', '12345678901', 'SP',
   '7107', 'FJK4321'),
  (1910, 19, 19010, '26', '22', 160.22, '1040', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '2024', NULL, 0, NULL, NULL, NULL, NULL, '98765432100',
   'SP', '7107', 'GHI1J23'),
  (1911, 19, 19011, '27', '22', 5.23, '1050', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '2024', NULL, 0, NULL, NULL, NULL, NULL, '12345678901',
   'SP', '7107', 'FJK4321');
