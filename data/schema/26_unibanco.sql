-- What the Unibanco supplier-payment file reads beyond the payment side's tables.

-- The forms of payment a bank's remittance layout knows, with the name the clerk sees for each
-- (the item checks name the modality by it: "Para esta modalidade DOC/TED ...").
CREATE TABLE KEMTO_FIN.MODALIDADE_PAGAMENTO_BANCO (
  CODIGO_BANCO INTEGER NOT NULL,
  MODALIDADE_PAGAMENTO TEXT NOT NULL,
  DESCRICAO TEXT NOT NULL,
  PRIMARY KEY (CODIGO_BANCO, MODALIDADE_PAGAMENTO)
);
