-- What the Bradesco Pag-For, Safra and Citibank supplier-payment files read beyond the payment
-- side's tables.

-- The account's own remittance layout when it is not its bank's (a Bradesco account paid by
-- Pag-For, "CNAB 500", while the bank's register names "CNAB 240"), and Bradesco's
-- complementary account of the company.
ALTER TABLE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ADD COLUMN LEIAUTE_PAGFOR TEXT;
ALTER TABLE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ADD COLUMN CONTA_COMPLEMENTAR TEXT;

-- The origin of a payable title (Pag-For writes the origin code 00298 for the titles of origin "L").
ALTER TABLE KEMTO_FIN.TITULO_PAGAR ADD COLUMN ORIGEM TEXT;

-- A tracked title (Pag-For modality 30): the payer's acknowledgement of the debt and, when it
-- disputes it, the reason.
ALTER TABLE KEMTO_FIN.TITULO_PAGAR_MODALIDADE ADD COLUMN RECONHECIMENTO_DIVIDA TEXT;
ALTER TABLE KEMTO_FIN.TITULO_PAGAR_MODALIDADE ADD COLUMN CODIGO_MOTIVO_ALEGACAO TEXT;

-- Of an item: the instruction of a payment order (Pag-For modality 02), the hour (HHMI) at which
-- Bradesco checks the balance before paying, and the branch where an administrative cheque is
-- drawn (Citibank modality 073).
ALTER TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO ADD COLUMN INSTRUCAO TEXT;
ALTER TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO ADD COLUMN HORA_CONSULTA_SALDO TEXT;
ALTER TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO ADD COLUMN CODIGO_FILIAL TEXT;
