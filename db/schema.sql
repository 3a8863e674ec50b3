-- SistemaKEL ERP tables read (and, for the branch codes, written) by
-- Geracao de Arquivos.  This is the subset of the ERP database that the
-- exporter touches, in the types the ERP uses.  Load it into an empty
-- database:  mariadb -uroot -p gerente < db/schema.sql
--
-- Conventions of the ERP:
--   * flags are CHAR(1) 'S'/'N'; apagado = 'S' marks a deleted row, which
--     every reader leaves out;
--   * money is DECIMAL(15,4), quantities are whole units;
--   * there are no foreign-key constraints: the ERP never had them, and its
--     data holds dangling references that the exporter has to live with;
--   * every column has a default so that rows can be added naming only the
--     columns that matter to them.
--
-- Each statement ends with a semicolon at the end of a line, and no comment
-- or default holds one, so the file can be split on ";" + newline.

CREATE TABLE cidade (
  cidade_id    INT NOT NULL AUTO_INCREMENT,
  nome_cidade  VARCHAR(40) DEFAULT '',
  uf           CHAR(2) DEFAULT '',
  PRIMARY KEY (cidade_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Branches.  cgc (CNPJ) is kept as typed: with or without punctuation.
-- loja_padrao_ims: 'S' standard IMS store, 'P' left out of IMS, other values
-- ordinary.  lojas_leram holds the code of the branch that last saved the row.
-- produto_arredond: id of the product this branch uses for price rounding.
CREATE TABLE filial (
  filial_id         INT NOT NULL AUTO_INCREMENT,
  nome              VARCHAR(40) DEFAULT '',
  reduz             VARCHAR(20) DEFAULT '',
  cgc               VARCHAR(19) DEFAULT '',
  inscr             VARCHAR(20) DEFAULT '',
  ender             VARCHAR(60) DEFAULT '',
  numero            VARCHAR(10) DEFAULT '',
  bairro            VARCHAR(30) DEFAULT '',
  cidade            VARCHAR(40) DEFAULT '',
  cidade_id         INT DEFAULT NULL,
  uf                CHAR(2) DEFAULT '',
  cep               VARCHAR(10) DEFAULT '',
  telefone          VARCHAR(20) DEFAULT '',
  fax               VARCHAR(20) DEFAULT '',
  email             VARCHAR(60) DEFAULT '',
  dtcadastro        DATETIME DEFAULT NULL,
  escritorio        CHAR(1) DEFAULT 'N',
  apagado           CHAR(1) DEFAULT 'N',
  codigo_ims        INT DEFAULT NULL,
  loja_padrao_ims   CHAR(1) DEFAULT 'N',
  lojas_leram       VARCHAR(5) DEFAULT NULL,
  produto_arredond  VARCHAR(20) DEFAULT NULL,
  PRIMARY KEY (filial_id),
  KEY idx_filial_codigo_ims (codigo_ims)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Codes that the market-audit firms give each branch.  A row with cod_ims
-- NULL is the branch's Close-Up row.
CREATE TABLE filial_config_layout (
  filial_config_layout_id  INT NOT NULL AUTO_INCREMENT,
  filial_id                INT NOT NULL DEFAULT 0,
  cod_closeup              INT DEFAULT NULL,
  cod_ims                  INT DEFAULT NULL,
  loja_padrao_ims          CHAR(1) DEFAULT NULL,
  apagado                  CHAR(1) DEFAULT 'N',
  dtcadastro               DATETIME DEFAULT NULL,
  dtalteracao              DATETIME DEFAULT NULL,
  lojas_leram              VARCHAR(5) DEFAULT NULL,
  PRIMARY KEY (filial_config_layout_id),
  KEY idx_fcl_filial (filial_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupo (
  grupo_id     INT NOT NULL AUTO_INCREMENT,
  descricao    VARCHAR(40) DEFAULT '',
  controlado   CHAR(1) DEFAULT 'N',
  apagado      CHAR(1) DEFAULT 'N',
  PRIMARY KEY (grupo_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Manufacturers ("laboratorios").
CREATE TABLE fabricantes (
  fabricantes_id  INT NOT NULL AUTO_INCREMENT,
  descricao       VARCHAR(50) DEFAULT '',
  cgc             VARCHAR(18) DEFAULT '',
  apagado         CHAR(1) DEFAULT 'N',
  PRIMARY KEY (fabricantes_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- tipo: 'P' product, 'S' service, 'C' kit/composition.
-- controla_validade: 'A' and 'C' mark products under controlled dispensing.
CREATE TABLE produto (
  produto_id         INT NOT NULL AUTO_INCREMENT,
  descricao          VARCHAR(60) DEFAULT '',
  barras             VARCHAR(20) DEFAULT '',
  fabricantes_id     INT NOT NULL DEFAULT 0,
  grupo_id           INT NOT NULL DEFAULT 0,
  preco_cmp_un       DECIMAL(15,4) DEFAULT 0,
  clasfis            VARCHAR(15) DEFAULT NULL,
  dtcadastro         DATETIME DEFAULT NULL,
  apagado            CHAR(1) DEFAULT 'N',
  tipo               CHAR(1) DEFAULT 'P',
  controla_validade  CHAR(1) DEFAULT 'N',
  PRIMARY KEY (produto_id),
  KEY idx_produto_fabricantes (fabricantes_id),
  KEY idx_produto_grupo (grupo_id),
  KEY idx_produto_barras (barras)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Current stock of each product in each branch.
CREATE TABLE estoque_minimo (
  estoque_minimo_id  INT NOT NULL AUTO_INCREMENT,
  produto_id         INT NOT NULL DEFAULT 0,
  filial_id          INT NOT NULL DEFAULT 0,
  estoque            INT DEFAULT 0,
  apagado            CHAR(1) DEFAULT 'N',
  PRIMARY KEY (estoque_minimo_id),
  UNIQUE KEY uk_estoque_produto_filial (produto_id, filial_id),
  KEY idx_estoque_filial (filial_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock movements: sale lines (oper 2 and 3, 7 for sales of another kind),
-- transfers between branches (oper 10, dafilial_id sends, parafilial_id
-- receives), purchases and adjustments.  e_s is 'E' for goods coming in and
-- 'S' for goods going out.  numlanc is the sale or document number; it is
-- text in the ERP and not always numeric.  A return is a cancelled line
-- (cancelado = 'S') with a negative quantity.  A delivery (entrega = 'S')
-- counts once dtchegada_entrega is set.
CREATE TABLE movment (
  movment_id         INT NOT NULL AUTO_INCREMENT,
  filial_id          INT NOT NULL DEFAULT 0,
  dafilial_id        INT DEFAULT NULL,
  parafilial_id      INT DEFAULT NULL,
  produto_id         INT NOT NULL DEFAULT 0,
  data_hora          DATETIME DEFAULT NULL,
  quanti_uni         INT DEFAULT 0,
  valor_tot          DECIMAL(15,4) DEFAULT 0,
  preco_unit         DECIMAL(15,4) DEFAULT 0,
  numlanc            VARCHAR(20) DEFAULT '',
  clientes_id        INT DEFAULT NULL,
  usuario_id         INT DEFAULT NULL,
  medico_id          INT DEFAULT NULL,
  oper               INT DEFAULT 0,
  e_s                CHAR(1) DEFAULT 'S',
  apagado            CHAR(1) DEFAULT 'N',
  cancelado          CHAR(1) DEFAULT 'N',
  entrega            CHAR(1) DEFAULT 'N',
  dtchegada_entrega  DATETIME DEFAULT NULL,
  PRIMARY KEY (movment_id),
  KEY idx_movment_data_hora (data_hora),
  KEY idx_movment_filial_data (filial_id, data_hora),
  KEY idx_movment_dafilial_data (dafilial_id, data_hora),
  KEY idx_movment_numlanc_filial (numlanc, filial_id),
  KEY idx_movment_produto (produto_id),
  KEY idx_movment_clientes (clientes_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Prescription attached to a sale line.
CREATE TABLE venda_receita (
  venda_receita_id    INT NOT NULL AUTO_INCREMENT,
  movment_id          INT NOT NULL DEFAULT 0,
  filial_id           INT NOT NULL DEFAULT 0,
  qtde                INT DEFAULT NULL,
  numero              VARCHAR(20) DEFAULT NULL,
  data                DATE DEFAULT NULL,
  medico_id           INT DEFAULT NULL,
  medico_endereco_id  INT DEFAULT NULL,
  apagado             CHAR(1) DEFAULT 'N',
  PRIMARY KEY (venda_receita_id),
  KEY idx_venda_receita_movment (movment_id, filial_id),
  KEY idx_venda_receita_medico (medico_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Prescriptions registered at the counter, normally matching a sale by
-- (numlanc, filial_id); some are recorded for sales that never concluded.
CREATE TABLE receitas_crm (
  receitas_crm_id  INT NOT NULL AUTO_INCREMENT,
  filial_id        INT NOT NULL DEFAULT 0,
  produto_id       INT NOT NULL DEFAULT 0,
  data_hora        DATETIME DEFAULT NULL,
  quanti_uni       INT DEFAULT 0,
  valor_tot        DECIMAL(15,4) DEFAULT 0,
  preco_unit       DECIMAL(15,4) DEFAULT 0,
  numlanc          VARCHAR(20) DEFAULT '',
  clientes_id      INT DEFAULT NULL,
  usuario_id       INT DEFAULT NULL,
  num_receita      VARCHAR(20) DEFAULT NULL,
  dtreceita        DATE DEFAULT NULL,
  enderecos_id     INT DEFAULT NULL,
  medico_id        INT DEFAULT NULL,
  apagado          CHAR(1) DEFAULT 'N',
  PRIMARY KEY (receitas_crm_id),
  KEY idx_receitas_crm_data_hora (data_hora),
  KEY idx_receitas_crm_numlanc_filial (numlanc, filial_id),
  KEY idx_receitas_crm_produto (produto_id),
  KEY idx_receitas_crm_medico (medico_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Prescribers.  tipo is the council (CRM, CRO, CRN, CRMV; empty means CRM);
-- CRM is the registration number as typed, letters included.
CREATE TABLE medico (
  MEDICO_ID    INT NOT NULL AUTO_INCREMENT,
  NOME         VARCHAR(50) DEFAULT '',
  ENDERECO     VARCHAR(60) DEFAULT NULL,
  numero       VARCHAR(10) DEFAULT NULL,
  BAIRRO       VARCHAR(30) DEFAULT NULL,
  cidade_id    INT DEFAULT NULL,
  CEP          VARCHAR(10) DEFAULT NULL,
  TELEFONE     VARCHAR(20) DEFAULT NULL,
  CRM          VARCHAR(20) DEFAULT NULL,
  tipo         VARCHAR(5) DEFAULT '',
  uf_conselho  CHAR(2) DEFAULT NULL,
  uf           CHAR(2) DEFAULT NULL,
  DTCADASTRO   DATETIME DEFAULT NULL,
  apagado      CHAR(1) DEFAULT 'N',
  PRIMARY KEY (MEDICO_ID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Further practice addresses of a prescriber.
CREATE TABLE medico_enderecos (
  enderecos_id  INT NOT NULL AUTO_INCREMENT,
  medico_id     INT NOT NULL DEFAULT 0,
  ENDERECO      VARCHAR(60) DEFAULT NULL,
  numero        VARCHAR(10) DEFAULT NULL,
  BAIRRO        VARCHAR(30) DEFAULT NULL,
  cidade_id     INT DEFAULT NULL,
  CEP           VARCHAR(10) DEFAULT NULL,
  uf            CHAR(2) DEFAULT NULL,
  apagado       CHAR(1) DEFAULT 'N',
  PRIMARY KEY (enderecos_id),
  KEY idx_medico_enderecos_medico (medico_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Companies with a purchase agreement; customers may belong to one.
CREATE TABLE empresa (
  empresa_id  INT NOT NULL AUTO_INCREMENT,
  nome        VARCHAR(60) DEFAULT '',
  endereco    VARCHAR(60) DEFAULT '',
  numero      VARCHAR(10) DEFAULT '',
  cgc         VARCHAR(18) DEFAULT '',
  email       VARCHAR(60) DEFAULT '',
  telef       VARCHAR(20) DEFAULT '',
  bairro      VARCHAR(30) DEFAULT '',
  cidade      VARCHAR(40) DEFAULT '',
  cidade_id   INT DEFAULT NULL,
  estado      CHAR(2) DEFAULT '',
  cep         VARCHAR(10) DEFAULT '',
  apagado     CHAR(1) DEFAULT 'N',
  PRIMARY KEY (empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Customers: fis_jur 'F' natural person (cpf, rg), 'J' company (cgc, inscr).
CREATE TABLE clientes (
  clientes_id  INT NOT NULL AUTO_INCREMENT,
  nome         VARCHAR(60) DEFAULT '',
  fis_jur      CHAR(1) DEFAULT 'F',
  cpf          VARCHAR(18) DEFAULT NULL,
  cgc          VARCHAR(18) DEFAULT NULL,
  rg           VARCHAR(20) DEFAULT NULL,
  inscr        VARCHAR(20) DEFAULT NULL,
  endereco     VARCHAR(60) DEFAULT NULL,
  numero1      VARCHAR(10) DEFAULT NULL,
  numero2      VARCHAR(10) DEFAULT NULL,
  cep          VARCHAR(10) DEFAULT NULL,
  cep2         VARCHAR(10) DEFAULT NULL,
  bairro       VARCHAR(30) DEFAULT NULL,
  cidade_id    INT DEFAULT NULL,
  uf           CHAR(2) DEFAULT NULL,
  email        VARCHAR(60) DEFAULT NULL,
  telefone1    VARCHAR(20) DEFAULT NULL,
  fax          VARCHAR(20) DEFAULT NULL,
  empresa_id   INT DEFAULT NULL,
  complemento  VARCHAR(30) DEFAULT NULL,
  dtcadastro   DATETIME DEFAULT NULL,
  apagado      CHAR(1) DEFAULT 'N',
  PRIMARY KEY (clientes_id),
  KEY idx_clientes_empresa (empresa_id),
  KEY idx_clientes_cidade (cidade_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Buyer of a controlled drug as reported to SNGPC.  comprador_doc_tipo:
-- 2 CPF, 62 CNPJ, other numbers for other identity documents.
CREATE TABLE venda_sngpc (
  venda_sngpc_id      INT NOT NULL AUTO_INCREMENT,
  movment_id          INT NOT NULL DEFAULT 0,
  filial_id           INT NOT NULL DEFAULT 0,
  comprador_nome      VARCHAR(60) DEFAULT NULL,
  comprador_doc_tipo  INT DEFAULT NULL,
  comprador_doc_num   VARCHAR(20) DEFAULT NULL,
  apagado             CHAR(1) DEFAULT 'N',
  PRIMARY KEY (venda_sngpc_id),
  KEY idx_venda_sngpc_movment (movment_id, filial_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Transfer documents; movment_id is the outgoing movement (oper 10).
CREATE TABLE transferencia (
  transferencia_id  INT NOT NULL AUTO_INCREMENT,
  movment_id        INT NOT NULL DEFAULT 0,
  recebido          CHAR(1) DEFAULT 'N',
  recusado          CHAR(1) DEFAULT 'N',
  apagado           CHAR(1) DEFAULT 'N',
  PRIMARY KEY (transferencia_id),
  KEY idx_transferencia_movment (movment_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE fornece (
  fornece_id  INT NOT NULL AUTO_INCREMENT,
  nome        VARCHAR(60) DEFAULT '',
  cgc         VARCHAR(18) DEFAULT '',
  apagado     CHAR(1) DEFAULT 'N',
  PRIMARY KEY (fornece_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Purchase invoice lines.  valorit is the line total; icms the ICMS rate in
-- percent; substituicao_tributaria <> 0 when the tax was collected up the
-- chain; descit1 and descit2 are discount rates in percent.
CREATE TABLE entradas (
  entradas_id              INT NOT NULL AUTO_INCREMENT,
  filial_id                INT NOT NULL DEFAULT 0,
  fornece_id               INT DEFAULT NULL,
  produto_id               INT NOT NULL DEFAULT 0,
  data_hora                DATETIME DEFAULT NULL,
  numnota                  INT DEFAULT 0,
  quantiuni                INT DEFAULT 0,
  valorit                  DECIMAL(15,4) DEFAULT 0,
  icms                     DECIMAL(15,4) DEFAULT 0,
  substituicao_tributaria  INT DEFAULT 0,
  descit1                  DECIMAL(15,4) DEFAULT 0,
  descit2                  DECIMAL(15,4) DEFAULT 0,
  apagado                  CHAR(1) DEFAULT 'N',
  PRIMARY KEY (entradas_id),
  KEY idx_entradas_filial_data (filial_id, data_hora),
  KEY idx_entradas_produto (produto_id),
  KEY idx_entradas_fornece (fornece_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
