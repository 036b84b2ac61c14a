-- Demo Itaú payment: account 1 at Itaú (bank 341) and payment 1, paid on 15/03/2024, with one item
-- of every modality the Itaú CNAB 240 file carries (items 101 to 115): credits in Itaú accounts,
-- a TED, a PIX transfer by key, boletos of Itaú and of Bradesco, a PIX QR code, an electricity
-- bill, DARF, GPS, DARF Simples, GARE ICMS, IPVA, DPVAT and FGTS. Documents, bar codes and
-- digitable lines carry valid check digits. tests/golden/itau_pagamento.rem is this payment's file.

INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO_BANCARIO, CODIGO_ISPB) VALUES
  (77, 'BANCO INTER S.A.', '9', '00416968'),
  (260, 'NU PAGAMENTOS S.A.', '0', '18236120');

INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
  VALUES (10, 341, '0501', NULL, 'ITAU - PAULISTA 1578');

-- Account 1: the Itaú account of payment 1. The demo points its remittance directory at the demo
-- folder when it runs.
INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA,
    DIGITO_CONTA, NOME, CODIGO_EMPRESA)
  VALUES (1, 10, '12345', '6', 'ITAU PAGAMENTOS', 1);

INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE,
    SEQUENCIAL_PAGA_ELETRONICO, DIRETORIO_ARQUIVO_REMESSA, TIPO_INSCRICAO_EMPRESA, CNPJ_EMPRESA,
    RAZAO_SOCIAL_EMPRESA, ENDERECO, CIDADE, CEP, COMPLEMENTO_CEP, UF)
  VALUES (1, 0, 'remessa', 2, '11.222.333/0001-81', 'Kemto Indústria e Comércio Ltda',
    'Av. Paulista, 1578 - 12º andar', 'São Paulo', '01310', '200', 'SP');

-- The payees of payment 1 (suppliers 301 to 313).
INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO,
    NUMERO_ENDERECO, BAIRRO, CIDADE, CEP, UF, FONE, EMAIL, CODIGO_BANCO, CODIGO_AGENCIA,
    CONTA_CORRENTE, DIGITO_CONTA_CORRENTE, TIPO_CHAVE, CHAVE_PIX) VALUES
  (301, 'J', 'Papelaria Conceição Ltda', '45.321.876/0001-78', 'Rua São Bento', '45', 'Centro',
   'São Paulo', '01011-100', 'SP', NULL, 'financeiro@papelariaconceicao.com.br', 341, '1234',
   '56789', '0', NULL, NULL),
  (302, 'J', 'Gráfica Irmãos Nóbrega Ltda', '60.174.648/0001-06', 'Rua Voluntários da Pátria',
   '1200', 'Santana', 'São Paulo', '02011-000', 'SP', NULL, 'contas@graficanobrega.com.br', 341,
   '0088', '7012', '3', NULL, NULL),
  (303, 'J', 'Transportes Ávila S.A.', '00.765.432/0001-93', 'Rodovia Anhanguera', 'km 25',
   'Jardim Jaraguá', 'São Paulo', '05275-000', 'SP', NULL, 'ti@transportesavila.com.br', 237,
   '3456', '0012345', '7', NULL, NULL),
  (304, 'F', 'José Antônio Pereira', '529.982.247-25', 'Rua Doutor Luís Gama', '310',
   'Bela Vista', 'São Paulo', '01317-000', 'SP', NULL, 'jose.pereira@exemplo.com.br', 260,
   '0001', '98765432', '1', '02', 'jose.pereira@exemplo.com.br'),
  (305, 'J', 'Distribuidora Bom Preço Ltda', '33.456.789/0001-49', 'Rua dos Andradas', '812',
   'Santa Ifigênia', 'São Paulo', '01208-000', 'SP', NULL, 'cobranca@bompreco.com.br', 341,
   '1500', '67890', '7', NULL, NULL),
  (306, 'J', 'Metalúrgica São Jorge Ltda', '00.394.821/0001-50', 'Avenida do Estado', '4500',
   'Cambuci', 'São Paulo', '01516-000', 'SP', NULL, 'financeiro@metalsaojorge.ind.br', 237,
   '3456', '0012345', '0', NULL, NULL),
  (307, 'J', 'Loja Exemplo Comércio Eireli', '39.460.233/0001-02', 'Rua Augusta', '2000',
   'Consolação', 'São Paulo', '01412-000', 'SP', NULL, 'pagamentos@lojaexemplo.com.br', 77,
   '0001', '1234567', '8', '02', 'pagamentos@lojaexemplo.com.br'),
  (308, 'J', 'Companhia de Energia Elétrica São Paulo', '61.069.593/0001-37', 'Avenida Marcos Penteado de Ulhôa Rodrigues',
   '939', 'Tamboré', 'Barueri', '06460-040', 'SP', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (309, 'J', 'Receita Federal do Brasil', '00.394.460/0058-87', 'Esplanada dos Ministérios',
   'Bloco P', 'Zona Cívico-Administrativa', 'Brasília', '70048-900', 'DF', NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL),
  (310, 'J', 'Instituto Nacional do Seguro Social', '29.379.970/0001-21', 'SAUS Quadra 2',
   'Bloco O', 'Asa Sul', 'Brasília', '70070-946', 'DF', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL),
  (311, 'J', 'Secretaria da Fazenda do Estado de São Paulo', '46.177.664/0001-21',
   'Avenida Rangel Pestana', '300', 'Sé', 'São Paulo', '01017-911', 'SP', '(11) 3243-3400', NULL,
   NULL, NULL, NULL, NULL, NULL, NULL),
  (312, 'J', 'Seguradora Líder do Consórcio DPVAT', '09.336.934/0001-73', 'Rua Senador Dantas',
   '74', 'Centro', 'Rio de Janeiro', '20031-205', 'RJ', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL),
  (313, 'J', 'Caixa Econômica Federal', '00.360.305/0001-04', 'Setor Bancário Sul', 'Quadra 4',
   'Asa Sul', 'Brasília', '70092-900', 'DF', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- The titles of payment 1. Title 3105 is two days late (fine 2.00, 0.25 a day); 3112 five days
-- (fine 64.00, 1.60 a day); 3106, 3113 and 3114 have discounts until a date after the payment.
INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR,
    NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MULTA,
    MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO1) VALUES
  (3101, 1, 301, 'NF 1201/1', '2024-02-15 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 1500.00, 0, 0, 0, NULL, NULL),
  (3102, 1, 302, 'NF 877/2', '2024-02-20 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 320.45, 0, 0, 0, NULL, NULL),
  (3103, 1, 303, 'CT-e 5510', '2024-03-01 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 2750.10, 0, 0, 0, NULL, NULL),
  (3104, 1, 304, 'RPA 31', '2024-03-10 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 89.90, 0, 0, 0, NULL, NULL),
  (3105, 1, 305, 'NF 4521/1', '2024-02-13 00:00:00', '2024-03-13 00:00:00', '2024-03-13 00:00:00', 97.50, 2.00, 0.25, 0, NULL, NULL),
  (3106, 1, 306, 'NF 9902/3', '2024-02-25 00:00:00', '2024-03-25 00:00:00', '2024-03-25 00:00:00', 500.00, 0, 0, 10.00, 'V', '2024-03-20 00:00:00'),
  (3107, 1, 307, 'PED 7781', '2024-03-14 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 250.00, 0, 0, 0, NULL, NULL),
  (3108, 1, 308, 'CONTA 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 187.36, 0, 0, 0, NULL, NULL),
  (3109, 1, 309, 'DARF IRRF 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 1234.56, 0, 0, 0, NULL, NULL),
  (3110, 1, 310, 'GPS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 845.20, 0, 0, 0, NULL, NULL),
  (3111, 1, 309, 'DAS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 450.00, 0, 0, 0, NULL, NULL),
  (3112, 1, 311, 'GARE ICMS 02/2024', '2024-03-01 00:00:00', '2024-03-10 00:00:00', '2024-03-10 00:00:00', 3128.00, 64.00, 1.60, 0, NULL, NULL),
  (3113, 1, 311, 'IPVA 2024 FKR4521', '2024-01-10 00:00:00', '2024-03-25 00:00:00', '2024-03-25 00:00:00', 1215.81, 0, 0, 3, 'P', '2024-03-31 00:00:00'),
  (3114, 1, 312, 'DPVAT 2024 FKR4521', '2024-01-10 00:00:00', '2024-03-25 00:00:00', '2024-03-25 00:00:00', 44.10, 0, 0, 2.00, 'V', '2024-03-31 00:00:00'),
  (3115, 1, 313, 'FGTS 02/2024', '2024-03-01 00:00:00', '2024-03-20 00:00:00', '2024-03-20 00:00:00', 612.80, 0, 0, 0, NULL, NULL);

INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, CODIGO_EMPRESA, NUMERO_PAGAMENTO,
    DATA_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO, REMESSA_PIX)
  VALUES (1, 1, 1, '2024-03-15 00:00:00', 1, 'A', 0);

-- Purpose "20" pays suppliers, "22" bills and taxes. VALOR_BRUTO is what the bank pays.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO) VALUES
  (101, 1, 3101, '01', '20', 1500.00),
  (102, 1, 3102, '01', '20', 320.45),
  (103, 1, 3103, '41', '20', 2750.10),
  (104, 1, 3104, '45', '20', 89.90);

-- Boletos: Itaú (bar code 34192965400000097501090000432151500678907000, due 13/03/2024, 97.50)
-- and Bradesco (23795966600000500003456090000001234500123450, due 25/03/2024, 500.00, with a
-- drawer), by their digitable lines.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    LINHA_DIGITAVEL_BOLETO, TIPO_PESSOA_SACADOR, CNPJ_CPF_SACADOR, RAZAO_SOCIAL_SACADOR) VALUES
  (105, 1, 3105, '30', '20', 100.00, '34191.09008 00432.151504 06789.070007 2 96540000009750',
   NULL, NULL, NULL),
  (106, 1, 3106, '31', '20', 490.00, '23793.45602 90000.001231 45001.234504 5 96660000050000',
   'J', '12.987.654/0001-30', 'Banco Fomento Fácil S.A.');

INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, PIX_QRCODE)
  VALUES (107, 1, 3107, '47', '20', 250.00,
    'qrpix.lojaexemplo.com.br/v2/cobv/9d36b84fc70b478fb95c12729b90ca25');

-- Bills by their digitable lines: electricity and FGTS.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    LINHA_DIGITAVEL_BOLETO, NOME_CONTRIBUINTE) VALUES
  (108, 1, 3108, '13', '22', 187.36, '836400000011873600480008123456789015203240000018',
   'Companhia de Energia Elétrica São Paulo'),
  (115, 1, 3115, '28', '22', 612.80, '856700000065128002391125223330001817202403000070',
   'Caixa Econômica Federal - FGTS');

-- Taxes without bar code, the company as the taxpayer.
INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO,
    SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO,
    CODIGO_PARAMETRO_PAG_INSS, CODIGO_RECEITA_TRIBUTO, TIPO_CONTRIBUINTE, ID_CONTRIBUINTE,
    NOME_CONTRIBUINTE, EXERCICIO, VALOR_RECEITA_BRUTA_ACUMULADA, INSCRICAO_ESTADUAL_TRIBUTO,
    NUMERO_PARCELA_NOTIFICACAO, RENAVAM, UNIDADE_FEDERATIVA, CODIGO_MUNICIPIO, PLACA) VALUES
  (109, 1, 3109, '16', '22', 1234.56, NULL, '0561', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (110, 1, 3110, '17', '22', 845.20, '2100', NULL, '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (111, 1, 3111, '18', '22', 450.00, NULL, '6106', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '29022024', 10000.00, NULL, NULL, NULL, NULL, NULL, NULL),
  (112, 1, 3112, '22', '22', 3200.00, NULL, '0462', '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '022024', NULL, '110.042.490.114', NULL, NULL, NULL, NULL,
   NULL),
  (113, 1, 3113, '25', '22', 1180.40, NULL, NULL, '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '2024', NULL, NULL, '1', '639884962', 'SP', '07107',
   'FKR4521'),
  (114, 1, 3114, '27', '22', 42.10, NULL, NULL, '2', '11.222.333/0001-81',
   'Kemto Indústria e Comércio Ltda', '2024', NULL, NULL, '1', '639884962', 'SP', '07107',
   'FKR4521');
