#!/usr/bin/env python3
"""Writes the Bradesco CNAB 240 and generic CNAB 240 golden files from records listed field by field.

Every record below is written out from the layout tables by hand, for the demo payments 16
(Bradesco, data/demo/40_bradesco_cnab240.sql) and 17 (the generic writer at bank 748, and the same
payment with its account moved to bank 41 or 756, less its modality 10 item). Each field's
positions and its text are as the table says they must read for the item at hand; the padding
helpers are the Itaú derivation's, and nothing here shares code with the writer. Run it after
changing a record by hand:
    python3 tests/golden/bradesco_cnab240_golden.py
"""
from itau_cnab240_golden import b, rec, s, write, z

HOJE, AGORA, PAGTO = "14032024", "102030", "15032024"
CNPJ = "11222333000181"
EMPRESA = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30
PAGADOR = [("020-020", "2"), ("021-035", "0" + CNPJ),
           ("036-075", s("KEMTO INDUSTRIA E COMERCIO LTDA", 40))]


def amt(cents, n):
    return z(cents, n)


def dv(code44):
    """Modulus 11 of positions 1-4 and 6-44, weights 2 to 9 from the right."""
    digits = code44[:4] + code44[5:]
    total, weight = 0, 2
    for c in reversed(digits):
        total += int(c) * weight
        weight = 2 if weight == 9 else weight + 1
    r = total % 11
    return 11 - r if 2 <= r <= 9 else 1


# ---------------------------------------------------------------------------------------------
# Records, by bank: "237" Bradesco, else the generic writer's account bank.

class Banco:
    def __init__(self, codigo, nome, versao_arquivo, densidade, versao_lote, convenio_arquivo,
                 convenio_lote, agencia, digito_agencia, conta, digito_conta, numero, pix):
        self.codigo, self.nome = codigo, nome
        self.versao_arquivo, self.densidade, self.versao_lote = versao_arquivo, densidade, versao_lote
        self.convenio_arquivo, self.convenio_lote = convenio_arquivo, convenio_lote
        self.agencia, self.digito_agencia = agencia, digito_agencia
        self.conta, self.digito_conta = conta, digito_conta
        self.numero, self.pix = numero, pix

    def generico(self):
        return self.codigo != "237"

    def empresa(self, convenio):
        return [("018-018", "2"), ("019-032", CNPJ), ("033-052", convenio),
                ("053-057", self.agencia), ("058-058", self.digito_agencia),
                ("059-070", self.conta), ("071-071", self.digito_conta), ("072-072", " "),
                ("073-102", EMPRESA)]

    def header_arquivo(self):
        return rec([("001-003", self.codigo), ("004-007", "0000"), ("008-008", "0"),
                    ("009-017", b(9))] + self.empresa(self.convenio_arquivo) + [
            ("103-132", s(self.nome, 30)), ("133-142", b(10)), ("143-143", "1"),
            ("144-151", HOJE), ("152-157", AGORA), ("158-163", self.numero),
            ("164-166", self.versao_arquivo), ("167-171", self.densidade),
            ("172-191", ("PIX" + b(17)) if self.pix else b(20)), ("192-211", b(20)),
            ("212-240", b(29)),
        ])

    def header_lote(self, lote, finalidade, modalidade, versao, credito=True):
        # 223-224: Bradesco "01" always; the generic writer only for credit modalities.
        servico = "01" if credito or not self.generico() else b(2)
        return rec([
            ("001-003", self.codigo), ("004-007", z(lote, 4)), ("008-008", "1"),
            ("009-009", "C"), ("010-011", finalidade), ("012-013", modalidade),
            ("014-016", versao), ("017-017", " ")] + self.empresa(self.convenio_lote) + [
            ("103-142", b(40)),
            # "Av. Paulista, 1578 - 12º andar": upper case leaves º, folding then gives "o".
            ("143-172", "AV. PAULISTA, 1578 - 12o ANDAR"), ("173-177", b(5)),
            ("178-192", b(15)), ("193-212", s("SAO PAULO", 20)), ("213-217", "01310"),
            ("218-220", "200"), ("221-222", "SP"), ("223-224", servico), ("225-240", b(16)),
        ])

    def trailer_lote(self, lote, registros, soma):
        return rec([
            ("001-003", self.codigo), ("004-007", z(lote, 4)), ("008-008", "5"),
            ("009-017", b(9)), ("018-023", z(registros, 6)), ("024-041", amt(soma, 18)),
            ("042-059", "0" * 18), ("060-065", "000000"), ("066-230", b(165)),
            ("231-240", b(10)),
        ])

    def trailer_arquivo(self, lotes, registros):
        return rec([
            ("001-003", self.codigo), ("004-007", "9999"), ("008-008", "9"), ("009-017", b(9)),
            ("018-023", z(lotes, 6)), ("024-029", z(registros, 6)), ("030-035", "000000"),
            ("036-240", b(205)),
        ])

    def detalhe(self, lote, seq, segmento):
        return [("001-003", self.codigo), ("004-007", z(lote, 4)), ("008-008", "3"),
                ("009-013", z(seq, 5)), ("014-014", segmento)]

    def segmento_a(self, lote, seq, compensacao, conta, nome, ref, valor, informacao=b(40),
                   finalidade=b(2), finalidade5=b(5), tipo_conta=b(2)):
        return rec(self.detalhe(lote, seq, "A") + [
            ("015-015", "0"), ("016-017", "00"), ("018-020", compensacao), ("021-043", conta),
            ("044-073", s(nome, 30)), ("074-093", s(ref, 20)), ("094-101", PAGTO),
            ("102-104", "BRL"), ("105-119", "0" * 15), ("120-134", amt(valor, 15)),
            ("135-154", b(20)), ("155-162", "0" * 8), ("163-177", "0" * 15),
            ("178-217", informacao), ("218-219", finalidade), ("220-224", finalidade5),
            ("225-226", tipo_conta), ("227-229", b(3)), ("230-230", "0"), ("231-240", b(10)),
        ])

    def segmento_b(self, lote, seq, pessoa, inscricao, endereco, bairro, cidade, cep, uf,
                   vencimento, valor, abatimento=0, descontos=0, mora=0, multa=0, ispb=None):
        if self.generico():
            # Bank 748: its fine at 196-210 and the payee bank's ISPB at 233-240.
            fim = [("196-210", amt(multa, 15) if ispb else "0" * 15), ("211-225", b(15)),
                   ("226-226", "0"), ("227-232", "000000"), ("233-240", ispb or b(8))]
        else:
            fim = [("196-210", "0" * 15), ("211-225", b(15)), ("226-226", "0"),
                   ("227-240", b(14))]
        return rec(self.detalhe(lote, seq, "B") + [
            ("015-017", b(3)), ("018-018", pessoa), ("019-032", inscricao),
            ("033-062", s(endereco, 30)), ("063-067", b(5)), ("068-082", b(15)),
            ("083-097", s(bairro, 15)), ("098-117", s(cidade, 20)), ("118-122", cep[:5]),
            ("123-125", cep[5:]), ("126-127", uf), ("128-135", vencimento),
            ("136-150", amt(valor, 15)), ("151-165", amt(abatimento, 15)),
            ("166-180", amt(descontos, 15)), ("181-195", amt(mora, 15))] + fim)

    def segmento_a_pix(self, lote, seq, nome, ref, valor, informacao):
        return self.segmento_a(lote, seq, "009", b(23), nome, ref, valor, s(informacao, 40))

    def segmento_b_pix(self, lote, seq, tipo_chave, pessoa, inscricao, logradouro, informacao,
                       chave):
        return rec(self.detalhe(lote, seq, "B") + [
            ("015-017", s(tipo_chave, 3)), ("018-018", pessoa), ("019-032", inscricao),
            ("033-062", s(logradouro, 30)), ("063-127", s(informacao, 65)),
            ("128-226", s(chave, 99)), ("227-240", b(14)),
        ])

    def segmento_j(self, lote, seq, barras, nome, vencimento, nominal, descontos, acrescimos,
                   valor, ref):
        return rec(self.detalhe(lote, seq, "J") + [
            ("015-015", "0"), ("016-017", "00"), ("018-061", barras), ("062-091", s(nome, 30)),
            ("092-099", vencimento), ("100-114", amt(nominal, 15)),
            ("115-129", amt(descontos, 15)), ("130-144", amt(acrescimos, 15)),
            ("145-152", PAGTO), ("153-167", amt(valor, 15)), ("168-182", "0" * 15),
            ("183-202", s(ref, 20)), ("203-222", b(20)), ("223-224", "09"), ("225-230", b(6)),
            ("231-240", b(10)),
        ])

    def segmento_j52(self, lote, seq, movimento, pessoa, inscricao, nome, final):
        return rec(self.detalhe(lote, seq, "J") + [
            ("015-015", " "), ("016-017", movimento), ("018-019", "52")] + PAGADOR + [
            ("076-076", pessoa), ("077-091", inscricao), ("092-131", s(nome, 40))] + final)

    def segmento_o(self, lote, seq, barras, nome, vencimento, valor, ref):
        return rec(self.detalhe(lote, seq, "O") + [
            ("015-015", "0"), ("016-017", "00"), ("018-061", barras), ("062-091", s(nome, 30)),
            ("092-099", vencimento), ("100-107", PAGTO), ("108-122", amt(valor, 15)),
            ("123-142", s(ref, 20)), ("143-162", b(20)), ("163-230", b(68)), ("231-240", b(10)),
        ])

    def segmento_w(self, lote, seq, final):
        return rec(self.detalhe(lote, seq, "W") + [
            ("015-015", "1"), ("016-016", "1"), ("017-096", b(80)), ("097-176", b(80)),
            ("177-178", "01")] + final)

    def segmento_n(self, lote, seq, ref, valor, receita, tipo, forma):
        return rec(self.detalhe(lote, seq, "N") + [
            ("015-015", "0"), ("016-017", "00"), ("018-037", s(ref, 20)), ("038-057", b(20)),
            ("058-087", EMPRESA), ("088-095", PAGTO), ("096-110", amt(valor, 15)),
            ("111-116", s(receita, 6)), ("117-118", tipo), ("119-132", CNPJ)] + forma + [
            ("231-240", b(10)),
        ])


SEM_SACADOR = [("132-132", "2"), ("133-147", "0" * 15), ("148-187", b(40)), ("188-240", b(53))]
SAO_PAULO = "SAO PAULO"


# ---------------------------------------------------------------------------------------------
# bradesco_cnab240.rem: payment 16, one batch per group.

BRADESCO = Banco("237", "BANCO BRADESCO", "089", "01600", None, s("0004815162342", 20),
                 s("000481516", 20), "03381", "2", "000000098765", "4", "000016", pix=True)


def bradesco():
    k = BRADESCO
    lines = [k.header_arquivo()]

    # 1 (20, 01): credit to a Bradesco account; the title's rebate among the B's amounts.
    lines += [
        k.header_lote(1, "20", "01", "045"),
        k.segmento_a(1, 1, "000", "237" + "01425" + "7" + "000000054321" + "9" + " ",
                     "COMERCIAL ARAUJO & FILHOS LTDA", "D1601", 148500),
        k.segmento_b(1, 2, "2", "12345678000195", "RUA BARAO DE ITAPETININGA, 255", "REPUBLICA",
                     SAO_PAULO, "01042001", "SP", "15032024", 148500, abatimento=1500,
                     descontos=1500),
        k.trailer_lote(1, 4, 148500),
    ]
    # 2 (20, 02): to an Itaú account.
    lines += [
        k.header_lote(2, "20", "02", "045"),
        k.segmento_a(2, 1, "000", "341" + "00350" + "0" + "000000022334" + "1" + " ",
                     "EDITORA PAGINAS LTDA", "D1602", 25000),
        k.segmento_b(2, 2, "2", "23456781000129", "RUA DA CONSOLACAO, 930", "CONSOLACAO",
                     SAO_PAULO, "01302000", "SP", "15032024", 25000),
        k.trailer_lote(2, 4, 25000),
    ]
    # 3 (20, 03): DOC to a Banco do Brasil savings account: "700", the purpose, "PP".
    lines += [
        k.header_lote(3, "20", "03", "045"),
        k.segmento_a(3, 1, "700", "001" + "01234" + "5" + "000000012345" + "X" + " ",
                     "MARCIA HELENA DUARTE", "D1603", 78000, finalidade="20", tipo_conta="PP"),
        k.segmento_b(3, 2, "1", "00031845627946", "RUA PAMPLONA, 1200", "JARDIM PAULISTA",
                     SAO_PAULO, "01405001", "SP", "15032024", 78000),
        k.trailer_lote(3, 4, 78000),
    ]
    # 4 (20, 30): a Bradesco boleto with its stored digit, three days late: fine 4.00, interest
    # 0.90, expenses 1.50 and the boleto fee 2.10 are the additions over the nominal 200.00.
    lines += [
        k.header_lote(4, "20", "30", "040"),
        k.segmento_j(4, 1, "23799965300000200001425090000005432100543210", "GRAFICA ALIANCA LTDA",
                     "12032024", 20000, 0, 850, 20850, "D1604"),
        k.segmento_j52(4, 2, "00", "2", "034567892000129", "GRAFICA ALIANCA LTDA", SEM_SACADOR),
        k.trailer_lote(4, 4, 20850),
    ]
    # 5 (20, 31): an Itaú boleto with a drawer and a 10 % discount of VALOR_BRUTO 250.00; a
    # Santander boleto without a value: factor 1000 (due on 22/02/2025), VALOR_BRUTO and the
    # digit worked out.
    santander = "0339" + "0" + "1000" + "0000032000" + "9123456700000000123450101"
    santander = santander[:4] + str(dv(santander)) + santander[5:]
    assert santander == "03394100000000320009123456700000000123450101"
    lines += [
        k.header_lote(5, "20", "31", "040"),
        k.segmento_j(5, 1, "34191966600000275001090012345670350123456000",
                     "DISTRIBUIDORA BOM PRECO LTDA", "25032024", 27500, 2500, 0, 25000, "D1605"),
        k.segmento_j52(5, 2, "00", "2", "045678903000164", "DISTRIBUIDORA BOM PRECO LTDA", [
            ("132-132", "2"), ("133-147", "012987654000130"),
            ("148-187", s("BANCO FOMENTO FACIL S.A.", 40)), ("188-240", b(53))]),
        k.segmento_j(5, 3, santander, "TECELAGEM SANTA RITA S.A.", "22022025", 32000, 0, 0,
                     32000, "D1606"),
        k.segmento_j52(5, 4, "00", "2", "056789014000190", "TECELAGEM SANTA RITA S.A.",
                       SEM_SACADOR),
        k.trailer_lote(5, 6, 57000),
    ]
    # 6 (20, 41): TED to Bradesco ("000") and to Caixa ("018", a savings account).
    lines += [
        k.header_lote(6, "20", "41", "045"),
        k.segmento_a(6, 1, "000", "237" + "02020" + "3" + "000000123456" + "7" + " ",
                     "TRANSPORTES AVILA S.A.", "D1607", 275010, finalidade5="00020",
                     tipo_conta="CC"),
        k.segmento_b(6, 2, "2", "67890125000105", "RODOVIA ANHANGUERA, KM 25", "JARDIM JARAGUA",
                     SAO_PAULO, "05275000", "SP", "15032024", 275010),
        k.segmento_a(6, 3, "018", "104" + "00630" + "1" + "000000987654" + "2" + " ",
                     "CONSTRUTORA HORIZONTE LTDA", "D1608", 1250000, finalidade5="00020",
                     tipo_conta="PP"),
        # "Avenida Brigadeiro Faria Lima, 1811" and "Jardim Paulistano" cut to 30 and 15.
        k.segmento_b(6, 4, "2", "78901236000196", "AVENIDA BRIGADEIRO FARIA LIMA,",
                     "JARDIM PAULISTA", SAO_PAULO, "01452001", "SP", "15032024", 1250000),
        k.trailer_lote(6, 6, 1525010),
    ]
    # 7 (20, 43): to Sicoob, the title's own account type (savings).
    lines += [
        k.header_lote(7, "20", "43", "045"),
        k.segmento_a(7, 1, "018", "756" + "03069" + "0" + "000012345678" + "9" + " ",
                     "COOPERATIVA AGRICOLA SUL LTDA", "D1609", 64000, finalidade5="00020",
                     tipo_conta="PP"),
        k.segmento_b(7, 2, "2", "89012347000168", "RUA XV DE NOVEMBRO, 88", "CENTRO", "CURITIBA",
                     "80020310", "PR", "15032024", 64000),
        k.trailer_lote(7, 4, 64000),
    ]
    # 8 (20, 44): the account digit " 5 " is written "5" and a blank.
    lines += [
        k.header_lote(8, "20", "44", "045"),
        k.segmento_a(8, 1, "018", "341" + "01500" + "0" + "000000067890" + "5" + " ",
                     "AUTO PECAS MORUMBI LTDA", "D1610", 9840, finalidade5="00020",
                     tipo_conta="CC"),
        k.segmento_b(8, 2, "2", "90123458000120", "AVENIDA GIOVANNI GRONCHI, 5930",
                     "VILA ANDRADE", SAO_PAULO, "05724002", "SP", "15032024", 9840),
        k.trailer_lote(8, 4, 9840),
    ]
    # 9 (20, 45): PIX by key; the PIX data is the payee's inscription, its bank's ISPB and the
    # account type "01".
    info = "00052998224725" + "18236120" + "01"
    lines += [
        k.header_lote(9, "20", "45", "045"),
        k.segmento_a_pix(9, 1, "JOSE ANTONIO PEREIRA", "D1611", 8990, info),
        k.segmento_b_pix(9, 2, "02", "1", "00052998224725", "RUA DOUTOR LUIS GAMA, 310", info,
                         "jose.pereira@exemplo.com.br"),
        k.segmento_j(9, 3, "0" * 44, "JOSE ANTONIO PEREIRA", "15032024", 8990, 0, 0, 8990,
                     "D1611"),
        k.segmento_j52(9, 4, "01", "1", "000052998224725", "JOSE ANTONIO PEREIRA",
                       [("132-240", b(109))]),
        k.trailer_lote(9, 6, 8990),
    ]
    # 10 (20, 47): PIX QR code: the QR code in the B for the street, in the J-52 with the key.
    info = "13579246000101" + "00416968" + "01"
    qr, chave = "pix.lojaexemplo.com.br/qr/9d36", "pagamentos@lojaexemplo.com.br"
    lines += [
        k.header_lote(10, "20", "47", "045"),
        k.segmento_a_pix(10, 1, "LOJA EXEMPLO COMERCIO EIRELI", "D1612", 25000, info),
        k.segmento_b_pix(10, 2, "02", "2", "13579246000101", qr, info, chave),
        k.segmento_j(10, 3, "0" * 44, "LOJA EXEMPLO COMERCIO EIRELI", "15032024", 25000, 0, 0,
                     25000, "D1612"),
        k.segmento_j52(10, 4, "01", "2", "013579246000101", "LOJA EXEMPLO COMERCIO EIRELI",
                       [("132-210", s(qr, 79)), ("211-240", s(chave, 30))]),
        k.trailer_lote(10, 6, 25000),
    ]
    # 11 (22, 11): an electricity bill (O alone) and FGTS (O and W).
    lines += [
        k.header_lote(11, "22", "11", "012"),
        k.segmento_o(11, 1, "83640000001873600480001234567890120324000001",
                     "COMPANHIA DE ENERGIA ELETRICA ", "20032024", 18736, "D1613"),
        k.segmento_o(11, 2, "85670000006128002391122233300018120240300007",
                     "CAIXA ECONOMICA FEDERAL", "20032024", 61280, "D1614"),
        k.segmento_w(11, 3, [
            ("179-184", s("0115", 6)), ("185-186", "1 "), ("187-200", "11222333000181"),
            ("201-216", "1234567890123456"), ("217-225", "123456789"), ("226-227", "01"),
            ("228-228", " "), ("229-230", b(2)), ("231-240", b(10))]),
        k.trailer_lote(11, 5, 80016),
    ]
    # 12 (22, 16): a late DARF: fine 20.00; interest 5.00 and the other entities' 2.00 together.
    lines += [
        k.header_lote(12, "22", "16", "012"),
        k.segmento_n(12, 1, "D1615", 126156, "0561", "02", [
            ("133-134", "16"), ("135-142", "29022024"), ("143-159", "12345678901234567"),
            ("160-174", amt(126156, 15)), ("175-189", amt(2000, 15)), ("190-204", amt(700, 15)),
            ("205-212", "10032024"), ("213-230", b(18))]),
        k.trailer_lote(12, 3, 126156),
    ]
    # 13 (22, 17): GPS with the other entities' value.
    lines += [
        k.header_lote(13, "22", "17", "012"),
        k.segmento_n(13, 1, "D1616", 89040, "2100", "01", [
            ("133-134", "17"), ("135-140", "022024"), ("141-155", amt(89040, 15)),
            ("156-170", amt(4520, 15)), ("171-185", "0" * 15), ("186-230", b(45))]),
        k.trailer_lote(13, 3, 89040),
    ]
    # 14 (22, 18): DARF Simples, 150.00 of 10000.00: 1.50 % as 150 hundredths.
    lines += [
        k.header_lote(14, "22", "18", "012"),
        k.segmento_n(14, 1, "D1617", 15000, "6106", "02", [
            ("133-134", "18"), ("135-142", "29022024"), ("143-157", amt(1000000, 15)),
            ("158-164", "0000150"), ("165-179", amt(15000, 15)), ("180-194", amt(0, 15)),
            ("195-209", amt(0, 15)), ("210-230", b(21))]),
        k.trailer_lote(14, 3, 15000),
    ]
    # 15 (22, 21): DARJ: the state inscription and the title number's digits.
    lines += [
        k.header_lote(15, "22", "21", "012"),
        k.segmento_n(15, 1, "D1618", 53000, "0317", "02", [
            ("133-140", "12345678"), ("141-156", z("2024000123", 16)),
            ("157-171", amt(53000, 15)), ("172-186", "0" * 15), ("187-201", amt(0, 15)),
            ("202-216", amt(0, 15)), ("217-224", "20032024"), ("225-230", "022024")]),
        k.trailer_lote(15, 3, 53000),
    ]
    # 16 (22, 22): a late GARE ICMS: interest 8.00 and fine 64.00 in 14 positions each.
    lines += [
        k.header_lote(16, "22", "22", "012"),
        k.segmento_n(16, 1, "D1619", 320000, "0462", "02", [
            ("133-134", "22"), ("135-142", "10032024"), ("143-154", "110042490114"),
            ("155-167", "1234567890123"), ("168-173", "022024"), ("174-186", z("7", 13)),
            ("187-201", amt(320000, 15)), ("202-215", amt(800, 14)), ("216-229", amt(6400, 14)),
            ("230-230", " ")]),
        k.trailer_lote(16, 3, 320000),
    ]
    assert len(lines) == 69
    lines.append(k.trailer_arquivo(16, 70))
    return lines


# ---------------------------------------------------------------------------------------------
# cnab240_BBB.rem: payment 17 by the generic writer at the account's bank.

def generico(codigo, nome, versao_arquivo, versao_credito, versao_lote=None):
    k = Banco(codigo, nome, versao_arquivo, "01600", versao_lote, s("4321", 20),
              s("000004321", 20), "00718", "1", "000000045612", "3", "000017", pix=False)
    sicredi = codigo == "748"
    # Bank 748 writes the register's batch version in every batch header.
    credito = versao_lote or versao_credito
    boleto = versao_lote or "040"
    tributo = versao_lote or "012"
    ispb = "01181521" if sicredi else None
    lines = [k.header_arquivo()]
    lote = 0

    # (20, 01): a credit at the bank itself and a transfer, whose compensation code and service
    # complement the host leaves empty ("000", "00").
    lote += 1
    lines += [
        k.header_lote(lote, "20", "01", credito),
        k.segmento_a(lote, 1, "000", "748" + "00718" + "1" + "000000000123" + "4" + " ",
                     "VINICOLA SERRA GAUCHA LTDA", "D1701", 98000, finalidade="01",
                     finalidade5="00020"),
        k.segmento_b(lote, 2, "2", "11223344000186", "RUA SINIMBU, 1020", "CENTRO",
                     "CAXIAS DO SUL", "95020002", "RS", "15032024", 98000, ispb=ispb),
        k.segmento_a(lote, 3, "000", "748" + "00718" + "1" + "000000099887" + "0" + " ", EMPRESA,
                     "T1751", 500000, finalidade="00", finalidade5="00020"),
        k.segmento_b(lote, 4, "2", CNPJ, "AV. PAULISTA, 1578", "BELA VISTA", SAO_PAULO,
                     "01310200", "SP", "15032024", 500000, ispb=ispb),
        k.trailer_lote(lote, 6, 598000),
    ]
    if sicredi:
        # (20, 10): bank 748 only; not a credit modality of the batch header (223-224 blank).
        lote += 1
        lines += [
            k.header_lote(lote, "20", "10", credito, credito=False),
            k.segmento_a(lote, 1, "000", "748" + "00718" + "1" + "000000000123" + "4" + " ",
                         "VINICOLA SERRA GAUCHA LTDA", "D1703", 41000, finalidade="03",
                         finalidade5="00020"),
            k.segmento_b(lote, 2, "2", "11223344000186", "RUA SINIMBU, 1020", "CENTRO",
                         "CAXIAS DO SUL", "95020002", "RS", "15032024", 41000, ispb=ispb),
            k.trailer_lote(lote, 4, 41000),
        ]
    # (20, 31): a Bradesco boleto; its J-52 has "01" at 016-017 at bank 748.
    lote += 1
    lines += [
        k.header_lote(lote, "20", "31", boleto, credito=False),
        k.segmento_j(lote, 1, "23798966900000415902856090000077700100112230",
                     "GRAFICA ALIANCA LTDA", "28032024", 41590, 0, 0, 41590, "D1704"),
        k.segmento_j52(lote, 2, "01" if sicredi else "00", "2", "034567892000129",
                       "GRAFICA ALIANCA LTDA", SEM_SACADOR),
        k.trailer_lote(lote, 4, 41590),
    ]
    # (20, 41): TED to Caixa, two days late: at bank 748 its fine in the B and Caixa's ISPB;
    # elsewhere the savings account's "PP".
    lote += 1
    lines += [
        k.header_lote(lote, "20", "41", credito),
        k.segmento_a(lote, 1, "018", "104" + "04455" + "0" + "000000112233" + "6" + " ",
                     "METALURGICA HORIZONTE LTDA", "D1702", 430300, finalidade="01",
                     finalidade5="00020", tipo_conta=b(2) if sicredi else "PP"),
        k.segmento_b(lote, 2, "2", "55667788000186", "AVENIDA ASSIS BRASIL, 3970", "SARANDI",
                     "PORTO ALEGRE", "91010003", "RS", "13032024", 430300, multa=300,
                     ispb="00360305" if sicredi else None),
        k.trailer_lote(lote, 4, 430300),
    ]
    # (22, 11): FGTS with the reduced W (the connectivity seal alone).
    lote += 1
    lines += [
        k.header_lote(lote, "22", "11", tributo, credito=False),
        k.segmento_o(lote, 1, "85670000006128002391122233300018120240300007",
                     "CAIXA ECONOMICA FEDERAL", "20032024", 61280, "D1705"),
        k.segmento_w(lote, 2, [
            ("179-187", "987654321"), ("188-189", "12"), ("190-228", b(39)), ("229-230", b(2)),
            ("231-240", b(10))]),
        k.trailer_lote(lote, 4, 61280),
    ]
    # (22, 16): DARF without a reference number.
    lote += 1
    lines += [
        k.header_lote(lote, "22", "16", tributo, credito=False),
        k.segmento_n(lote, 1, "D1706", 221000, "2089", "02", [
            ("133-134", "16"), ("135-142", "31032024"), ("143-159", b(17)),
            ("160-174", amt(221000, 15)), ("175-189", amt(0, 15)), ("190-204", amt(0, 15)),
            ("205-212", "20032024"), ("213-230", b(18))]),
        k.trailer_lote(lote, 3, 221000),
    ]
    lines.append(k.trailer_arquivo(lote, len(lines) + 1))
    return lines


if __name__ == "__main__":
    write("bradesco_cnab240.rem", bradesco())
    write("cnab240_748.rem", generico("748", "BANCO COOPERATIVO SICREDI S.A.", "081", None, "042"))
    # Bank 41 writes its file version in the headers of its credit batches too.
    write("cnab240_041.rem",
          generico("041", "BANCO DO ESTADO DO RIO GRANDE ", "040", "040"))
    write("cnab240_756.rem", generico("756", "BANCO COOPERATIVO SICOOB S.A.", "081", "045"))
