-- The library's own record of the remittance files whose payments a committed transaction
-- recorded as sent while the file still lay under its temporary name (paths as the run saw
-- them, made absolute). The run gives the file its name right after the commit, writes the name
-- to the disk, and deletes the row; a row that is still here belongs to a run that was stopped in
-- between (or whose folder could not be reached then), and the next command that opens the
-- database and reaches the folder finishes it. What the payment held before is kept, so that a
-- file that cannot take its name gives the payment back as it was. TAMANHO (the whole file's
-- bytes) and RESUMO_SHA256 (the SHA-256 of its content, lower-case hex) tell the run's own whole
-- file: a hidden file that differs is not named, and only a file that matches them under the
-- name clears the row (a row without RESUMO_SHA256, made before it was recorded, by size
-- alone). A database made before a column existed gets it at its next run. A row is followed only
-- when ARQUIVO_TEMPORARIO is the hidden name of its ARQUIVO (".NAME.remessa-MARCA" in the same
-- folder), its mark is this database's (KB_REMESSA_OCULTO) and TAMANHO is known; its file is
-- sought only in the accounts' remittance folders, and the row's paths follow the file to the one
-- where it now stands (a folder mounted at a new path, or reached by another). Any other row is
-- left alone and said; a row of another database's mark (a copy's) goes, said once, when its
-- payment is no longer recorded as sent in its file.
CREATE TABLE KEMTO_FIN.KB_REMESSA_PENDENTE (
  ARQUIVO_TEMPORARIO TEXT PRIMARY KEY,
  ARQUIVO TEXT NOT NULL,
  SEQUENCIAL_PAGAMENTO NUMBER NOT NULL,
  SEQUENCIAL_CONTA_CORRENTE NUMBER,
  NOME_ARQUIVO TEXT,
  SITUACAO_ANTERIOR TEXT,
  NOME_ARQUIVO_ANTERIOR TEXT,
  TAMANHO NUMBER,
  RESUMO_SHA256 TEXT
);

-- The marks that end the hidden names of this database's runs' files (".NAME.remessa-MARCA"),
-- recorded before a run makes its file and deleted once the file is gone (named or removed). A
-- run's file is known by its mark: only a hidden file whose mark stands here with this
-- database's ORIGEM is ever named or removed by it (another database's, in a folder that both
-- databases' accounts name, stays for that database). ORIGEM is the identity on the disk of the
-- main file of the database that recorded the mark (inode and birth time), which no copy of the
-- database shares: a backup or test copy, holding the original's marks, leaves the original's
-- files alone. A mark recorded before ORIGEM existed counts as this database's; a database made
-- before the column existed gets it at its next run.
CREATE TABLE KEMTO_FIN.KB_REMESSA_OCULTO (
  MARCA TEXT PRIMARY KEY,
  ORIGEM TEXT
);
