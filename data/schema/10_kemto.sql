-- The frame's objects in the ERP's schemas: session hand-over, configuration, companies,
-- accounting inconsistencies, and the catalogues behind the stand-ins (sequences, roles, logins,
-- rights, readable error texts). Dates are ISO text "YYYY-MM-DD HH:MM:SS".

-- The host's session parameters for the library: rows named "*BDE*<parameter>".
CREATE TABLE KEMTO.KEMTO_SESSION (
  NAME     VARCHAR2(100) NOT NULL,
  N_VALUE  NUMBER,
  C_VALUE  VARCHAR2(2000)
);

-- The ERP's configuration: one row, one column per setting.
CREATE TABLE KEMTO.CONFIG_KEMTO (
  VALIDAR_CNPJ_CPF         NUMBER(1),
  OBRIGATORIO_BANCO_PAGAR  NUMBER(1),
  CODIGO_COOPERATIVA       NUMBER(10),
  CALCULO_MORA             VARCHAR2(20),
  CALCULO_MULTA            VARCHAR2(20)
);

-- KEMTO.CLAUSULA_IN, the value lists for IN clauses by key, is the session's own table: each
-- connection makes its own (src/platform/db/connection.cpp), and no other connection sees its rows.

-- Companies.
CREATE TABLE KEMTO_FIS.EMPRESA (
  CODIGO_EMPRESA      NUMBER(10) PRIMARY KEY,
  RAZAO_SOCIAL        VARCHAR2(60) NOT NULL,
  NOME_FANTASIA       VARCHAR2(60),
  CGC                 VARCHAR2(18),
  INSCRICAO_ESTADUAL  VARCHAR2(20),
  ENDERECO            VARCHAR2(60),
  NUMERO              VARCHAR2(10),
  COMPLEMENTO         VARCHAR2(30),
  BAIRRO              VARCHAR2(40),
  CIDADE              VARCHAR2(40),
  ESTADO              VARCHAR2(2),
  CEP                 VARCHAR2(9),
  TELEFONE            VARCHAR2(20),
  LOGOTIPO            BLOB
);

-- Accounting inconsistencies shown by the viewer, and those the accounting posts leave
-- pending for the session until they are recorded.
CREATE TABLE KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO (
  CODIGO_EMPRESA  NUMBER(10),
  DATA            DATE,
  CHAVE           VARCHAR2(60),
  ESPECIE         VARCHAR2(30),
  DOCUMENTO       VARCHAR2(30),
  DESCRICAO_ERRO  VARCHAR2(4000)
);
CREATE TABLE KEMTO_FIS.INCONSISTENCIA_PENDENTE (
  SEQUENCIAL      INTEGER PRIMARY KEY,
  USUARIO         VARCHAR2(30) NOT NULL,
  CODIGO_EMPRESA  NUMBER(10),
  DATA            DATE,
  CHAVE           VARCHAR2(60),
  ESPECIE         VARCHAR2(30),
  DOCUMENTO       VARCHAR2(30),
  DESCRICAO_ERRO  VARCHAR2(4000)
);

-- Sequences: "<SCHEMA>.<NAME>" with the last number given and the increment.
CREATE TABLE KEMTO.KB_SEQUENCE (
  SEQUENCE_NAME  VARCHAR2(61) PRIMARY KEY,
  LAST_NUMBER    INTEGER NOT NULL DEFAULT 0,
  INCREMENT_BY   INTEGER NOT NULL DEFAULT 1
);
INSERT INTO KEMTO.KB_SEQUENCE (SEQUENCE_NAME) VALUES ('KEMTO_FIN.SQ_INSTRUCAO_TITULO');

-- Application roles; a role with a password keeps its SHA-256 (lower-case hex).
CREATE TABLE KEMTO.KB_ROLE (
  ROLE_NAME      VARCHAR2(30) PRIMARY KEY,
  PASSWORD_HASH  VARCHAR2(64)
);
INSERT INTO KEMTO.KB_ROLE (ROLE_NAME) VALUES ('KEMTO_USER');

-- Database logins for a connection the library opens itself (password as SHA-256 hex).
CREATE TABLE KEMTO.KB_LOGIN (
  USUARIO        VARCHAR2(30) PRIMARY KEY,
  PASSWORD_HASH  VARCHAR2(64) NOT NULL
);

-- Users' rights on the forms: a row allows the action on the form ("*" for every form).
CREATE TABLE KEMTO.PERMISSAO_USUARIO (
  USUARIO     VARCHAR2(30) NOT NULL,
  FORMULARIO  VARCHAR2(60) NOT NULL,
  ACAO        VARCHAR2(30) NOT NULL,
  PRIMARY KEY (USUARIO, FORMULARIO, ACAO)
);

-- Readable texts for technical database messages, found by a fragment of the message.
CREATE TABLE KEMTO.MENSAGEM_ERRO (
  FRAGMENTO  VARCHAR2(200) PRIMARY KEY,
  MENSAGEM   VARCHAR2(2000) NOT NULL
);
INSERT INTO KEMTO.MENSAGEM_ERRO (FRAGMENTO, MENSAGEM) VALUES
  ('UNIQUE constraint failed', 'Registro já cadastrado.'),
  ('ORA-00001', 'Registro já cadastrado.'),
  ('FOREIGN KEY constraint failed', 'Operação não permitida: o registro está relacionado a outros registros.'),
  ('ORA-02291', 'Operação não permitida: registro relacionado não encontrado.'),
  ('ORA-02292', 'Operação não permitida: o registro possui registros dependentes.'),
  ('NOT NULL constraint failed', 'Campo obrigatório não informado.'),
  ('ORA-01400', 'Campo obrigatório não informado.'),
  ('ORA-01407', 'Campo obrigatório não informado.'),
  ('no such table', 'Tabela ou visão inexistente.'),
  ('ORA-00942', 'Tabela ou visão inexistente.'),
  ('no such column', 'Coluna inexistente.'),
  ('ORA-00904', 'Coluna inexistente.'),
  ('database is locked', 'Registro em uso por outro usuário. Tente novamente.'),
  ('ORA-00054', 'Registro em uso por outro usuário. Tente novamente.'),
  ('ORA-01722', 'Número inválido.'),
  ('ORA-01858', 'Data inválida.'),
  ('ORA-01843', 'Data inválida.'),
  ('ORA-02289', 'Sequência inexistente.'),
  ('ORA-01017', 'Usuário ou senha inválidos.');
