-- What the Santander and HSBC CNAB 240 supplier-payment files read beyond the payment side's
-- tables.

-- Of an item: the note Santander's segment A carries to the payee (178-217), and the new form
-- of a vehicle's RENAVAM that Santander's vehicle taxes carry beside the old one.
ALTER TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO ADD COLUMN OBSERVACAO_PAGFOR TEXT;
ALTER TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO ADD COLUMN NOVO_RENAVAM TEXT;
