-- What the Bradesco Pag-For and Safra return readers look up beyond the payment side's tables
-- (TITULO_PAGAR_MODALIDADE with its CODIGO_RASTREAMENTO and ITEM_PAGAMENTO_TRANSFERENCIA are
-- there already): a tracked title's modality is found by the bank's tracking code, and the host's
-- Q_LocalizaPagamento finds the modality's payment item, once for each line of payment form "30".
CREATE INDEX KEMTO_FIN.TITULO_PAGAR_MODALIDADE_RASTREAMENTO
  ON TITULO_PAGAR_MODALIDADE (CODIGO_RASTREAMENTO);
CREATE INDEX KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO_MODALIDADE
  ON ITEM_PAGAMENTO_ELETRONICO (ID_TITULO_PAGAR_MODALIDADE);
