-- The empty archive at schema version 1.0.2. Later columns and the settings
-- table arrive through the upgrade chain the first time an archive is opened.
-- Texts compare without regard to letter case (NOCASE is Unicode-aware in the program).

CREATE TABLE contalibro (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_conto INTEGER DEFAULT 0,
  ID_categoria INTEGER DEFAULT 0,
  ID_controparte INTEGER DEFAULT 0,
  tipo_movimento INTEGER DEFAULT 0,
  data_operazione DATETIME,
  operazione TEXT COLLATE NOCASE,
  riferimento TEXT COLLATE NOCASE,
  importo DOUBLE DEFAULT 0
);
CREATE INDEX contalibro_ID_categoria ON contalibro (ID_categoria);
CREATE INDEX contalibro_ID_CONTO ON contalibro (ID_conto);
CREATE INDEX contalibro_data_operazione ON contalibro (data_operazione);
CREATE INDEX contalibro_ID_controparte ON contalibro (ID_controparte);

CREATE TABLE scadenzario (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_conto INTEGER,
  ID_categoria INTEGER,
  ID_controparte INTEGER,
  tipo_scadenza SMALLINT,
  data_scadenza DATETIME,
  operazione TEXT COLLATE NOCASE,
  importo DOUBLE,
  riferimento CHAR(255) COLLATE NOCASE,
  pagato BIT NOT NULL DEFAULT 0
);
CREATE INDEX scadenzario_data_scadenza ON scadenzario (data_scadenza);

CREATE TABLE promemoria (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  data DATETIME,
  descrizione TEXT COLLATE NOCASE,
  completato BIT NOT NULL DEFAULT 0
);

CREATE TABLE tab_conti (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo INTEGER DEFAULT 0,
  nome TEXT COLLATE NOCASE,
  data_apertura DATETIME,
  note TEXT COLLATE NOCASE,
  saldo_iniziale DOUBLE DEFAULT 0
);

CREATE TABLE tab_cat_movimenti (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo INTEGER DEFAULT 0,
  descrizione TEXT COLLATE NOCASE
);

CREATE TABLE anagrafiche (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_tab_cat_anagrafiche INTEGER DEFAULT 0,
  codice TEXT COLLATE NOCASE,
  denominazione TEXT COLLATE NOCASE,
  indirizzo TEXT COLLATE NOCASE,
  cap TEXT COLLATE NOCASE,
  citta TEXT COLLATE NOCASE,
  provincia TEXT COLLATE NOCASE,
  nazione TEXT COLLATE NOCASE,
  referente TEXT COLLATE NOCASE,
  telefono TEXT COLLATE NOCASE,
  cellulare TEXT COLLATE NOCASE,
  fax TEXT COLLATE NOCASE,
  altro TEXT COLLATE NOCASE,
  email TEXT COLLATE NOCASE,
  pec TEXT COLLATE NOCASE,
  web TEXT COLLATE NOCASE,
  note TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX anagrafiche_codice ON anagrafiche (codice);
CREATE INDEX anagrafiche_ID_categoria ON anagrafiche (ID_tab_cat_anagrafiche);

CREATE TABLE tab_cat_anagrafiche (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  categoria TEXT COLLATE NOCASE,
  predefinito BIT NOT NULL DEFAULT 0
);

CREATE TABLE tab_nazioni (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  nazione TEXT COLLATE NOCASE,
  predefinito BIT NOT NULL DEFAULT 0
);

CREATE TABLE azienda (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  denominazione TEXT COLLATE NOCASE,
  indirizzo TEXT COLLATE NOCASE,
  cap TEXT COLLATE NOCASE,
  citta TEXT COLLATE NOCASE,
  provincia TEXT COLLATE NOCASE,
  nazione TEXT COLLATE NOCASE,
  telefono TEXT COLLATE NOCASE,
  fax TEXT COLLATE NOCASE,
  email TEXT COLLATE NOCASE
);

CREATE TABLE "database" (
  versione_db TEXT
);

INSERT INTO tab_conti (ID, tipo, nome, saldo_iniziale) VALUES (1, 0, 'Cassa', 0);
INSERT INTO tab_conti (ID, tipo, nome, saldo_iniziale) VALUES (2, 1, 'Banca', 0);

INSERT INTO tab_cat_movimenti (ID, tipo, descrizione) VALUES (1, 0, 'Stipendio');
INSERT INTO tab_cat_movimenti (ID, tipo, descrizione) VALUES (2, 0, 'Vendita');
INSERT INTO tab_cat_movimenti (ID, tipo, descrizione) VALUES (3, 1, 'Acquisti');
INSERT INTO tab_cat_movimenti (ID, tipo, descrizione) VALUES (4, 1, 'Cibo');
INSERT INTO tab_cat_movimenti (ID, tipo, descrizione) VALUES (5, 1, 'Viaggi');

INSERT INTO tab_cat_anagrafiche (ID, categoria, predefinito) VALUES (1, 'Generica', 1);
INSERT INTO tab_cat_anagrafiche (ID, categoria, predefinito) VALUES (2, 'Clienti', 0);
INSERT INTO tab_cat_anagrafiche (ID, categoria, predefinito) VALUES (3, 'Fornitori', 0);
INSERT INTO tab_cat_anagrafiche (ID, categoria, predefinito) VALUES (4, 'Dipendenti', 0);

INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (1, 'Italia', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (2, 'Germania', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (4, 'Francia', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (5, 'Usa', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (6, 'Spagna', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (7, 'Grecia', 0);
INSERT INTO tab_nazioni (ID, nazione, predefinito) VALUES (8, 'Gran Bretagna', 0);

INSERT INTO azienda (ID, denominazione) VALUES (1, '');

INSERT INTO "database" (versione_db) VALUES ('1.0.2');

-- Counters continue from the template's own: the first new IDs are
-- accounts 3, categories 6, contact categories 5, nations 9, contacts 9,
-- firm 2, movements, due dates and reminders 1.
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence (name, seq) VALUES ('tab_conti', 2);
INSERT INTO sqlite_sequence (name, seq) VALUES ('tab_cat_movimenti', 5);
INSERT INTO sqlite_sequence (name, seq) VALUES ('tab_cat_anagrafiche', 4);
INSERT INTO sqlite_sequence (name, seq) VALUES ('tab_nazioni', 8);
INSERT INTO sqlite_sequence (name, seq) VALUES ('azienda', 1);
INSERT INTO sqlite_sequence (name, seq) VALUES ('anagrafiche', 8);
INSERT INTO sqlite_sequence (name, seq) VALUES ('contalibro', 0);
INSERT INTO sqlite_sequence (name, seq) VALUES ('scadenzario', 0);
INSERT INTO sqlite_sequence (name, seq) VALUES ('promemoria', 0);
