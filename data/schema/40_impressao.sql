-- Receivable side of the ERP, as the boleto and duplicata printing and the collection
-- instructions read it: customers, representatives, collection species, receivable titles with
-- their notes and relations, outgoing invoices, sales orders, point-of-sale sales and rural
-- properties, and the catalogue of collection instructions with the instructions given to
-- titles. Amounts are NUMERIC in reais; dates are DATE (stored as
-- "YYYY-MM-DD HH:MM:SS").

-- How the duplicata gives the due date: "O" the title's first due date, else the due date.
ALTER TABLE KEMTO.CONFIG_KEMTO ADD COLUMN IMPRESSAO_VENCIMENTO_FAT VARCHAR2(1);

-- Customers (the payers). TIPO_PESSOA: "J" company (CGC is a CNPJ), "F" person (a CPF); CGC is
-- kept formatted. The billing address (_COBRANCA) is where boletos go.
CREATE TABLE KEMTO_FIN.CLIENTE (
  CODIGO_CLIENTE      INTEGER PRIMARY KEY,
  RAZAO_SOCIAL        VARCHAR2(60) NOT NULL,
  NOME_FANTASIA       VARCHAR2(60),
  TIPO_PESSOA         VARCHAR2(1) NOT NULL DEFAULT 'J',
  CGC                 VARCHAR2(18),
  INSCRICAO_ESTADUAL  VARCHAR2(20),
  ENDERECO            VARCHAR2(60),
  NUMERO              VARCHAR2(10),
  BAIRRO              VARCHAR2(40),
  CEP                 VARCHAR2(9),
  CIDADE              VARCHAR2(40),
  UF                  VARCHAR2(2),
  ENDERECO_COBRANCA   VARCHAR2(60),
  NUMERO_COBRANCA     VARCHAR2(10),
  BAIRRO_COBRANCA     VARCHAR2(40),
  CEP_COBRANCA        VARCHAR2(9),
  CIDADE_COBRANCA     VARCHAR2(40),
  UF_COBRANCA         VARCHAR2(2)
);

-- Sales representatives. DUPLICATA_POR_NOTA "S": the representative's orders are invoiced
-- with one duplicata per invoice, for the invoice's total.
CREATE TABLE KEMTO_FIN.REPRESENTANTE (
  CODIGO_REPRESENTANTE  INTEGER PRIMARY KEY,
  NOME                  VARCHAR2(60) NOT NULL,
  DUPLICATA_POR_NOTA    VARCHAR2(1) NOT NULL DEFAULT 'N'
);

-- Collection species: how a title is collected. TIPO "CO" is collection through the bank
-- CODIGO_BANCO, whose daily interest (percent of the value a day) and fine the species gives;
-- the minimum amount of a boleto, the fee added below it, a note.
CREATE TABLE KEMTO_FIN.ESPECIE_COBRANCA (
  ID_ESPECIE_COBRANCA      INTEGER PRIMARY KEY,
  DESCRICAO                VARCHAR2(60) NOT NULL,
  TIPO                     VARCHAR2(2),
  CODIGO_BANCO             INTEGER,
  PERCENTUAL_MORA_DIARIA   NUMERIC,
  MULTA                    NUMERIC,
  VALOR_MINIMO_BOLETO      NUMERIC,
  TAXA_ADICIONAL           NUMERIC,
  OBSERVACAO               VARCHAR2(100)
);

-- Receivable titles. MORA is the interest per day of delay as a fraction of the amount (the
-- boletos print it); MULTA and MORA_DIARIA are the fine and the daily interest the collecting
-- bank charges, as the collection instructions set them from the species. CODIGO_EMPRESA_LOCAL
-- is the branch that issued the title; ORIGEM "D": from an invoice's duplicatas; CODIGO_BANCO
-- the bank that collects it. SITUACAO "I": boleto printed (NUMERO_TITULO_BANCO holds its
-- number); SITUACAO_DUPLICATA "G" generated, "I" printed; DATA_BAIXA set once settled.
CREATE TABLE KEMTO_FIN.TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  INTEGER PRIMARY KEY,
  CODIGO_EMPRESA             INTEGER NOT NULL DEFAULT 1,
  CODIGO_EMPRESA_LOCAL       INTEGER NOT NULL DEFAULT 1,
  CODIGO_CLIENTE             INTEGER,
  CODIGO_REPRESENTANTE       INTEGER,
  SEQUENCIAL_ESPECIE_TITULO  INTEGER,
  ID_ESPECIE_COBRANCA        INTEGER,
  CODIGO_BANCO               INTEGER,
  NUMERO_TITULO              VARCHAR2(30) NOT NULL,
  DATA_EMISSAO               DATE,
  DATA_VENCIMENTO            DATE,
  DATA_VENCIMENTO_ORIGINAL   DATE,
  VALOR                      NUMERIC NOT NULL DEFAULT 0,
  DESCONTO                   NUMERIC,
  DATA_DESCONTO              DATE,
  ABATIMENTO                 NUMERIC DEFAULT 0,
  MORA                       NUMERIC,
  MULTA                      NUMERIC NOT NULL DEFAULT 0,
  MORA_DIARIA                NUMERIC NOT NULL DEFAULT 0,
  ORIGEM                     VARCHAR2(1),
  SEQUENCIAL_BORDERO         INTEGER,
  DATA_BAIXA                 DATE,
  SITUACAO                   VARCHAR2(1),
  SITUACAO_DUPLICATA         VARCHAR2(1),
  NUMERO_TITULO_BANCO        VARCHAR2(30)
);

-- The title's notes (the duplicata prints its rows; OBSERVACAO2 holds invoice numbers for
-- the cooperative's boletos).
CREATE TABLE KEMTO_FIN.TITULO_RECEBER_OBSERVACAO (
  ID_TITULO_RECEBER_OBSERVACAO  INTEGER PRIMARY KEY,
  SEQUENCIAL_TITULO_RECEBER     INTEGER NOT NULL,
  OBSERVACAO1                   VARCHAR2(60),
  OBSERVACAO2                   VARCHAR2(60),
  OBSERVACAO3                   VARCHAR2(60),
  OBSERVACAO4                   NUMERIC
);
CREATE INDEX KEMTO_FIN.TITULO_RECEBER_OBSERVACAO_TITULO
  ON TITULO_RECEBER_OBSERVACAO (SEQUENCIAL_TITULO_RECEBER);

-- What a title comes from: an invoice, a sales order, a point-of-sale sale.
CREATE TABLE KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  INTEGER NOT NULL,
  SEQUENCIAL_NOTA_SAIDA      INTEGER,
  SEQUENCIAL_PEDIDO          INTEGER,
  ID_VENDA_PDV               INTEGER
);
CREATE INDEX KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER_TITULO
  ON RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER);

-- Outgoing invoices, with the shipment (romaneio) and the order they belong to.
CREATE TABLE KEMTO_MAT.NOTA_SAIDA (
  SEQUENCIAL_NOTA_SAIDA  INTEGER PRIMARY KEY,
  NOTA_SAIDA             INTEGER NOT NULL,
  CODIGO_EMPRESA         INTEGER NOT NULL DEFAULT 1,
  CODIGO_CLIENTE         INTEGER NOT NULL,
  DATA_EMISSAO           DATE NOT NULL,
  DATA_SAIDA             DATE,
  SEQUENCIAL_ROMANEIO    INTEGER,
  SEQUENCIAL_PEDIDO      INTEGER,
  VALOR_TOTAL            NUMERIC
);

-- Sales orders and their items (DESCONTO_CONTRATUAL: the agreement's discount).
CREATE TABLE KEMTO_VEN.PEDIDO (
  SEQUENCIAL_PEDIDO     INTEGER PRIMARY KEY,
  CODIGO_CLIENTE        INTEGER NOT NULL,
  CODIGO_REPRESENTANTE  INTEGER,
  SEQUENCIAL_ROMANEIO   INTEGER
);
CREATE TABLE KEMTO_VEN.ITEM_PEDIDO (
  SEQUENCIAL_ITEM_PEDIDO  INTEGER PRIMARY KEY,
  SEQUENCIAL_PEDIDO       INTEGER NOT NULL,
  DESCONTO_CONTRATUAL     NUMERIC
);

-- Point-of-sale sales of the cooperative and the rural properties they deliver to.
CREATE TABLE KEMTO_FIN.VENDA_PDV (
  ID_VENDA_PDV          INTEGER PRIMARY KEY,
  ID_PROPRIEDADE_RURAL  INTEGER
);
CREATE TABLE KEMTO_COOP.PROPRIEDADE_RURAL (
  ID_PROPRIEDADE_RURAL  INTEGER PRIMARY KEY,
  INSCRICAO_PRODUTOR    VARCHAR2(20),
  ENDERECO              VARCHAR2(60),
  CIDADE                VARCHAR2(40),
  CEP                   VARCHAR2(9),
  UF                    VARCHAR2(2)
);

-- The catalogue of collection instructions. COMPLEMENTO 1: the instruction takes a complement
-- of the kind TIPO_COMPLEMENTO ("D" a date, "C" a text, "N" a number not below 0, "V" none to
-- type); CAMPO_MODIFICACAO "I": the instruction changes the title's collection species, "A":
-- the abatement; GERA_REMESSA 1: the instruction goes to the bank in the collection file.
CREATE TABLE KEMTO_FIN.INSTRUCAO_COBRANCA (
  CODIGO_INSTRUCAO_COBRANCA INTEGER PRIMARY KEY,
  DESCRICAO VARCHAR2(40) NOT NULL,
  TIPO_COMPLEMENTO VARCHAR2(1),
  COMPLEMENTO NUMBER(1) NOT NULL DEFAULT 0,
  CAMPO_MODIFICACAO VARCHAR2(1),
  GERA_REMESSA NUMBER(1) NOT NULL DEFAULT 0
);

-- The instructions recorded for titles; USUARIO is the database user's number (Oracle's uid).
CREATE TABLE KEMTO_FIN.INSTRUCAO_TITULO (
  SEQUENCIAL_INSTRUCAO_RECEBER INTEGER PRIMARY KEY,
  CODIGO_INSTRUCAO_COBRANCA INTEGER NOT NULL,
  SEQUENCIAL_TITULO_RECEBER INTEGER NOT NULL,
  DATA DATE NOT NULL,
  USUARIO INTEGER,
  COMPLEMENTO VARCHAR2(30),
  OBSERVACAO VARCHAR2(1024),
  SEQ_CONTA_CORRENTE INTEGER
);
CREATE INDEX KEMTO_FIN.INSTRUCAO_TITULO_TITULO ON INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER);
