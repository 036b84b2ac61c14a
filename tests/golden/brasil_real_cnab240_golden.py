#!/usr/bin/env python3
"""Writes the Banco do Brasil and Banco Real CNAB 240 golden files from records listed field by field.

Every record below is written out from the layout tables by hand: the one-batch credit file of
the tests (brasil_credito.rem: one item of modality 01 held in memory), and the demo payments 18
(Banco do Brasil) and 19 (Banco Real) of data/demo/45_brasil_real.sql. Each field's positions and
its text are as the table says they must read for the item at hand; the padding helpers are the
Itaú derivation's, the bar-code digit the Bradesco one's, and nothing here shares code with the
writers. Run it after changing a record by hand:
    python3 tests/golden/brasil_real_cnab240_golden.py
"""
from bradesco_cnab240_golden import dv
from itau_cnab240_golden import b, rec, s, write, z

HOJE, AGORA, PAGTO = "14032024", "102030", "15032024"
CNPJ = "11222333000181"
EMPRESA = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30
ENDERECO = "AV. PAULISTA, 1578 - 12o ANDAR"  # upper case leaves º, folding then gives "o"


def amt(cents, n):
    return z(cents, n)


class Banco:
    """The records of one of the two writers: "001" Banco do Brasil, "356" Banco Real."""

    def __init__(self, codigo, convenio, agencia, digito_agencia, conta, digito_conta, numero):
        self.codigo, self.convenio = codigo, convenio
        self.agencia, self.digito_agencia = agencia, digito_agencia
        self.conta, self.digito_conta, self.numero = conta, digito_conta, numero

    def real(self):
        return self.codigo == "356"

    def empresa(self):
        """018-072 of both headers."""
        return [("018-018", "2"), ("019-032", CNPJ), ("033-052", s(self.convenio, 20)),
                ("053-057", self.agencia), ("058-058", self.digito_agencia),
                ("059-070", self.conta), ("071-071", self.digito_conta), ("072-072", " ")]

    def header_arquivo(self):
        if self.real():
            nome, versao, fim = "ABN AMRO REAL S.A.", "040", [("212-240", b(29))]
        else:
            nome, versao = "BANCO DO BRASIL", "030"
            fim = [("212-222", b(11)), ("223-225", b(3)), ("226-228", "000"), ("229-230", b(2)),
                   ("231-240", b(10))]
        return rec([("001-003", self.codigo), ("004-007", "0000"), ("008-008", "0"),
                    ("009-017", b(9))] + self.empresa() + [
            ("073-102", EMPRESA), ("103-132", s(nome, 30)), ("133-142", b(10)),
            ("143-143", "1"), ("144-151", HOJE), ("152-157", AGORA), ("158-163", self.numero),
            ("164-166", versao), ("167-171", "00000"), ("172-191", b(20)), ("192-211", b(20)),
        ] + fim)

    def header_lote(self, lote, finalidade, modalidade, versao):
        return rec([
            ("001-003", self.codigo), ("004-007", z(lote, 4)), ("008-008", "1"),
            ("009-009", "C"), ("010-011", finalidade), ("012-013", modalidade),
            ("014-016", versao), ("017-017", " ")] + self.empresa() + [
            ("073-102", EMPRESA), ("103-142", b(40)), ("143-172", ENDERECO),
            ("173-177", b(5)), ("178-192", b(15)), ("193-212", s("SAO PAULO", 20)),
            ("213-217", "01310"), ("218-220", "200"), ("221-222", "SP"), ("223-240", b(18)),
        ])

    def trailer_lote(self, lote, registros, soma, boletos=False):
        # Banco Real writes every batch trailer in the form of Banco do Brasil's boleto batches.
        return rec([
            ("001-003", self.codigo), ("004-007", z(lote, 4)), ("008-008", "5"),
            ("009-017", b(9)), ("018-023", z(registros, 6)), ("024-041", amt(soma, 18)),
            ("042-059", "0" * 18),
            ("060-065", "000000" if boletos or self.real() else b(6)),
            ("066-230", b(165)), ("231-240", b(10)),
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

    def segmento_a(self, lote, seq, compensacao, conta, nome, ref, valor, data=PAGTO):
        return rec(self.detalhe(lote, seq, "A") + [
            ("015-015", "0"), ("016-017", "00"), ("018-020", compensacao), ("021-043", conta),
            ("044-073", s(nome, 30)), ("074-093", s(ref, 20)), ("094-101", data),
            ("102-104", "BRL"), ("105-119", "0" * 15), ("120-134", amt(valor, 15)),
            ("135-154", b(20)), ("155-162", "0" * 8), ("163-177", "0" * 15),
            ("178-217", b(40)), ("218-229", b(12)), ("230-230", "0"), ("231-240", b(10)),
        ])

    def segmento_b(self, lote, seq, pessoa, inscricao, endereco, bairro, cidade, cep, uf,
                   vencimento, valor, abatimento=0, descontos=0, mora=0, multa=0):
        if self.real():
            datas = [("128-135", "0" * 8), ("136-150", "0" * 15)]
            fim = [("196-210", amt(multa, 15)), ("211-225", b(15)), ("226-226", "0"),
                   ("227-240", b(14))]
        else:
            datas = [("128-135", vencimento), ("136-150", amt(valor, 15))]
            fim = [("196-210", "0" * 15), ("211-225", b(15)), ("226-240", b(15))]
        return rec(self.detalhe(lote, seq, "B") + [
            ("015-017", b(3)), ("018-018", pessoa), ("019-032", inscricao),
            ("033-062", s(endereco, 30)), ("063-067", b(5)), ("068-082", b(15)),
            ("083-097", s(bairro, 15)), ("098-117", s(cidade, 20)), ("118-122", cep[:5]),
            ("123-125", cep[5:]), ("126-127", uf)] + datas + [
            ("151-165", amt(abatimento, 15)), ("166-180", amt(descontos, 15)),
            ("181-195", amt(mora, 15))] + fim)

    def segmento_j(self, lote, seq, barras, nome, vencimento, nominal, descontos, acrescimos,
                   valor, ref, nosso):
        return rec(self.detalhe(lote, seq, "J") + [
            ("015-015", "0"), ("016-017", "00"), ("018-061", barras), ("062-091", s(nome, 30)),
            ("092-099", vencimento), ("100-114", amt(nominal, 15)),
            ("115-129", amt(descontos, 15)), ("130-144", amt(acrescimos, 15)),
            ("145-152", PAGTO), ("153-167", amt(valor, 15)), ("168-182", "0" * 15),
            ("183-202", s(ref, 20)), ("203-222", s(nosso, 20)),
            ("223-224", b(2) if self.real() else "09"), ("225-230", b(6)), ("231-240", b(10)),
        ])

    def segmento_j52(self, lote, seq, pessoa, inscricao, nome, sacador):
        return rec(self.detalhe(lote, seq, "J") + [
            ("015-015", " "), ("016-017", "00"), ("018-019", "52"), ("020-020", "2"),
            ("021-035", "0" + CNPJ), ("036-075", s("KEMTO INDUSTRIA E COMERCIO LTDA", 40)),
            ("076-076", pessoa), ("077-091", inscricao), ("092-131", s(nome, 40))] + sacador + [
            ("188-240", b(53)),
        ])

    def segmento_o(self, lote, seq, barras, nome, vencimento, valor, ref):
        return rec(self.detalhe(lote, seq, "O") + [
            ("015-015", "0"), ("016-017", "00"), ("018-061", barras), ("062-091", s(nome, 30)),
            ("092-099", vencimento), ("100-107", PAGTO), ("108-122", amt(valor, 15)),
            ("123-142", s(ref, 20)), ("143-162", b(20)), ("163-230", b(68)), ("231-240", b(10)),
        ])

    def segmento_w(self, lote, seq, receita, tipo, contribuinte, fgts, lacre, digito):
        return rec(self.detalhe(lote, seq, "W") + [
            ("015-015", "1"), ("016-016", "1"), ("017-096", b(80)), ("097-176", b(80)),
            ("177-178", "01"), ("179-184", s(receita, 6)), ("185-186", s(tipo, 2)),
            ("187-200", s(contribuinte, 14)), ("201-216", s(fgts, 16)), ("217-225", lacre),
            ("226-227", digito), ("228-228", " "), ("229-230", b(2)), ("231-240", b(10)),
        ])

    def segmento_n(self, lote, seq, ref, valor, receita, tipo, forma):
        # The revenue code: Banco do Brasil zeros on the left, Banco Real blanks on the right.
        receita = s(receita, 6) if self.real() else z(receita, 6)
        return rec(self.detalhe(lote, seq, "N") + [
            ("015-015", "0"), ("016-017", "00"), ("018-037", s(ref, 20)), ("038-057", b(20)),
            ("058-087", EMPRESA), ("088-095", PAGTO), ("096-110", amt(valor, 15)),
            ("111-116", receita), ("117-118", tipo), ("119-132", CNPJ)] + forma + [
            ("231-240", b(10)),
        ])


SEM_SACADOR = [("132-132", "2"), ("133-147", "0" * 15), ("148-187", b(40))]
SAO_PAULO = "SAO PAULO"


# ---------------------------------------------------------------------------------------------
# brasil_credito.rem: one batch with one credit (the tests' item 101 in memory, at an Itaú
# account, without a clearing code of its own): six records.

def brasil_credito():
    k = Banco("001", "000004321" + "0126", "00501", "1", "000000012345", "6", "000018")
    return [
        k.header_arquivo(),
        k.header_lote(1, "20", "01", "020"),
        k.segmento_a(1, 1, "000", "341" + "01234" + " " + "000000056789" + "0" + " ",
                     "PAPELARIA CONCEICAO LTDA", "101", 150000),
        k.segmento_b(1, 2, "2", "45321876000178", "RUA SAO BENTO, 45", "CENTRO", SAO_PAULO,
                     "01011100", "SP", PAGTO, 150000),
        k.trailer_lote(1, 4, 150000),
        k.trailer_arquivo(1, 6),
    ]


# ---------------------------------------------------------------------------------------------
# brasil_cnab240.rem: payment 18, one batch per group.

def brasil():
    k = Banco("001", "000123456" + "0126", "01234", "5", "000000098765", "X", "000018")
    lines = [k.header_arquivo()]

    # 1 (20, 01): a credit at Banco do Brasil ("000", whatever the item's code) with the title's
    # rebate among the B's amounts; one at Itaú of 7200.00 with "018" (a TED from 5000.00); the
    # account digit " 5" gives 5 and a blank.
    lines += [
        k.header_lote(1, "20", "01", "020"),
        k.segmento_a(1, 1, "000", "001" + "03064" + "2" + "000000012345" + "7" + " ",
                     "PAPELARIA SE LTDA", "1801", 148500),
        k.segmento_b(1, 2, "2", "18192000010169", "RUA DIREITA, 120", "SE", SAO_PAULO,
                     "01002000", "SP", PAGTO, 148500, abatimento=1500, descontos=1500),
        k.segmento_a(1, 3, "018", "341" + "00350" + " " + "000000022334" + "5" + " ",
                     "MOVEIS PLANALTO LTDA", "1802", 720000),
        k.segmento_b(1, 4, "2", "18192000020202", "AVENIDA REBOUCAS, 1500", "PINHEIROS",
                     SAO_PAULO, "05402000", "SP", PAGTO, 720000),
        k.trailer_lote(1, 6, 868500),
    ]
    # 2 (20, 03): DOCs: "018" below 5000.00 gives "700"; "18" as typed gives "018" (Z 3) with no
    # value rule; no agency digit at 029.
    lines += [
        k.header_lote(2, "20", "03", "020"),
        k.segmento_a(2, 1, "700", "237" + "01425" + " " + "000000054321" + "9" + " ",
                     "FERRAGENS BOM JESUS LTDA", "1803", 120000),
        k.segmento_b(2, 2, "2", "18192000030356", "RUA VERGUEIRO, 3200", "VILA MARIANA",
                     SAO_PAULO, "04101300", "SP", PAGTO, 120000),
        k.segmento_a(2, 3, "018", "033" + "01234" + " " + "000013000123" + "4" + " ",
                     "LABORATORIO ANALISE LTDA", "1804", 250000),
        k.segmento_b(2, 4, "2", "18192000040408", "RUA AUGUSTA, 900", "CONSOLACAO", SAO_PAULO,
                     "01305100", "SP", PAGTO, 250000),
        k.trailer_lote(2, 6, 370000),
    ]
    # 3 (20, 10): an order of payment to a person: no favoured account at 021-043.
    lines += [
        k.header_lote(3, "20", "10", "020"),
        k.segmento_a(3, 1, "000", b(23), "ANTONIO CARLOS SOUZA", "1805", 35000),
        k.segmento_b(3, 2, "1", "00012345678909", "RUA TABAPUA, 45", "ITAIM BIBI", SAO_PAULO,
                     "04533010", "SP", PAGTO, 35000),
        k.trailer_lote(3, 4, 35000),
    ]
    # 4 (22, 11): an electricity bill (O alone) and FGTS (O and W, W numbered one above O).
    lines += [
        k.header_lote(4, "22", "11", "020"),
        k.segmento_o(4, 1, "83640000001873600480001234567890120324000001",
                     "COMPANHIA PAULISTA DE ENERGIA", "20032024", 18736, "1808"),
        k.segmento_o(4, 2, "85670000006128002391122233300018120240300007",
                     "CAIXA ECONOMICA FEDERAL", "20032024", 61280, "1809"),
        k.segmento_w(4, 3, "0115", "1", "11222333000181", "1234567890123456", "123456789", "01"),
        k.trailer_lote(4, 5, 80016),
    ]
    # 5 (22, 16): a DARF five days late: the reference with zeros on the left; fine 20.00;
    # interest 5.00 and the other entities' 2.00 together.
    lines += [
        k.header_lote(5, "22", "16", "020"),
        k.segmento_n(5, 1, "1810", 126156, "0561", "02", [
            ("133-134", "16"), ("135-142", "29022024"), ("143-159", z("98765", 17)),
            ("160-174", amt(126156, 15)), ("175-189", amt(2000, 15)), ("190-204", amt(700, 15)),
            ("205-212", "10032024"), ("213-230", b(18))]),
        k.trailer_lote(5, 3, 126156),
    ]
    # 6 (22, 17): GPS with the other entities' value.
    lines += [
        k.header_lote(6, "22", "17", "020"),
        k.segmento_n(6, 1, "1811", 89040, "2100", "01", [
            ("133-134", "17"), ("135-140", "022024"), ("141-155", amt(89040, 15)),
            ("156-170", amt(4520, 15)), ("171-185", "0" * 15), ("186-230", b(45))]),
        k.trailer_lote(6, 3, 89040),
    ]
    # 7 (22, 18): DARF Simples, 150.00 of 100000.00: 15 (0.15 % in hundredths).
    lines += [
        k.header_lote(7, "22", "18", "020"),
        k.segmento_n(7, 1, "1812", 15000, "6106", "02", [
            ("133-134", "18"), ("135-142", "29022024"), ("143-157", amt(10000000, 15)),
            ("158-164", "0000015"), ("165-179", amt(15000, 15)), ("180-194", amt(0, 15)),
            ("195-209", amt(0, 15)), ("210-230", b(21))]),
        k.trailer_lote(7, 3, 15000),
    ]
    # 8 (22, 21): DARJ: the state inscription and the title number's digits.
    lines += [
        k.header_lote(8, "22", "21", "020"),
        k.segmento_n(8, 1, "1813", 53000, "0317", "02", [
            ("133-140", "12345678"), ("141-156", z("2024000123", 16)),
            ("157-171", amt(53000, 15)), ("172-186", "0" * 15), ("187-201", amt(0, 15)),
            ("202-216", amt(0, 15)), ("217-224", "20032024"), ("225-230", "022024")]),
        k.trailer_lote(8, 3, 53000),
    ]
    # 9 (22, 22): a GARE five days late: interest 8.00 and fine 64.00 in 14 positions each.
    lines += [
        k.header_lote(9, "22", "22", "020"),
        k.segmento_n(9, 1, "1814", 320000, "0462", "02", [
            ("133-134", "22"), ("135-142", "10032024"), ("143-154", "110042490114"),
            ("155-167", "1234567890123"), ("168-173", "022024"), ("174-186", z("7", 13)),
            ("187-201", amt(320000, 15)), ("202-215", amt(800, 14)), ("216-229", amt(6400, 14)),
            ("230-230", " ")]),
        k.trailer_lote(9, 3, 320000),
    ]
    # 10 (98, 30): a Banco do Brasil boleto with its stored digit, expenses 2.00 and the boleto
    # fee 1.50 over the nominal 450.00; an Itaú boleto without a value: factor to 28/03/2024
    # (9669), VALOR_BRUTO and the digit worked out, a 10 % discount of VALOR_BRUTO 270.00, and a
    # drawer. "000000" at 060-065 of the trailer.
    itau = "3419" + "0" + "9669" + z(27000, 10) + "1090012345670350123456000"
    itau = itau[:4] + str(dv(itau)) + itau[5:]
    assert itau == "34191966900000270001090012345670350123456000"
    lines += [
        k.header_lote(10, "98", "30", "020"),
        k.segmento_j(10, 1, "00198966600000450000000001234567000000012317",
                     "EDITORA HORIZONTE S.A.", "25032024", 45000, 0, 350, 45350, "1806",
                     "12345670000000123"),
        k.segmento_j52(10, 2, "2", "018192000050543", "EDITORA HORIZONTE S.A.", SEM_SACADOR),
        k.segmento_j(10, 3, itau, "DISTRIBUIDORA LITORAL LTDA", "28032024", 29700, 2700, 0,
                     27000, "1807", "98765"),
        k.segmento_j52(10, 4, "2", "018192000060697", "DISTRIBUIDORA LITORAL LTDA", [
            ("132-132", "2"), ("133-147", "018192000090928"),
            ("148-187", s("FOMENTO PAULISTA S.A.", 40))]),
        k.trailer_lote(10, 6, 72350, boletos=True),
    ]
    assert len(lines) == 43
    lines.append(k.trailer_arquivo(10, 44))
    return lines


# ---------------------------------------------------------------------------------------------
# real_cnab240.rem: payment 19. Batch versions "030" for credits and boletos, "010" for taxes.

def real():
    k = Banco("356", "0756" + "3012345" + "PG", "00756", " ", "000003012345", "8", "000019")
    lines = [k.header_arquivo()]

    # 1 (20, 01): a credit at Banco Real, the item's own clearing code "000"; the due date at
    # 094-101; the bank pays 980.00 (VALOR_BRUTO) of a title of 1000.00 less its rebate 20.00;
    # B without the due date and the amount (zeros), the rebate among its discounts, the fine at
    # 196-210.
    lines += [
        k.header_lote(1, "20", "01", "030"),
        k.segmento_a(1, 1, "000", "356" + "00756" + " " + "000001234567" + "3" + " ",
                     "CERAMICA MOOCA LTDA", "1901", 98000, data="15032024"),
        k.segmento_b(1, 2, "2", "19192000010121", "RUA DA MOOCA, 800", "MOOCA", SAO_PAULO,
                     "03104000", "SP", None, 98000, abatimento=2000, descontos=2000),
        k.trailer_lote(1, 4, 98000),
    ]
    # 2 (20, 30): a boleto three days late of nominal 108.00: expenses 5.00 and the fine 2.00 (the
    # interest left out) are the additions, the rebate 10.00 and 5 % of 100.00 the discounts; the
    # bank pays 100.00 (VALOR_BRUTO) and the trailer sums it. No J-52.
    lines += [
        k.header_lote(2, "20", "30", "030"),
        k.segmento_j(2, 1, "35691965300000108000756301234500000012345678",
                     "GRAFICA PROGRESSO LTDA", "12032024", 10800, 1500, 700, 10000, "1902",
                     "12345678"),
        k.trailer_lote(2, 3, 10000),
    ]
    # 3 (20, 41): a TED to Bradesco with its agency digit.
    lines += [
        k.header_lote(3, "20", "41", "030"),
        k.segmento_a(3, 1, "018", "237" + "02020" + "3" + "000000123456" + "7" + " ",
                     "TRANSPORTADORA RODOVIA LTDA", "1903", 275010, data="15032024"),
        k.segmento_b(3, 2, "2", "19192000030319", "RODOVIA ANHANGUERA, KM 30", "PERUS",
                     SAO_PAULO, "05207000", "SP", None, 275010),
        k.trailer_lote(3, 4, 275010),
    ]
    # 4 (22, 16): a DARF five days late: principal 1236.56 (the nominal), fine 20.00, interest
    # 5.00 alone; 1261.56 to pay at 096-110.
    lines += [
        k.header_lote(4, "22", "16", "010"),
        k.segmento_n(4, 1, "1904", 126156, "0561", "02", [
            ("133-134", "16"), ("135-142", "29022024"), ("143-159", z("98765", 17)),
            ("160-174", amt(123656, 15)), ("175-189", amt(2000, 15)), ("190-204", amt(500, 15)),
            ("205-212", "10032024"), ("213-230", b(18))]),
        k.trailer_lote(4, 3, 126156),
    ]
    # 5 (22, 17): a GPS two days late: principal 890.40, additions 9.90 (fine 8.90, interest 1.00).
    lines += [
        k.header_lote(5, "22", "17", "010"),
        k.segmento_n(5, 1, "1905", 90030, "2100", "01", [
            ("133-134", "17"), ("135-140", "022024"), ("141-155", amt(89040, 15)),
            ("156-170", amt(990, 15)), ("171-185", "0" * 15), ("186-230", b(45))]),
        k.trailer_lote(5, 3, 90030),
    ]
    # 6 (22, 18): DARF Simples, the nominal 150.00 of 100000.00: 15.
    lines += [
        k.header_lote(6, "22", "18", "010"),
        k.segmento_n(6, 1, "1906", 15000, "6106", "02", [
            ("133-134", "18"), ("135-142", "29022024"), ("143-157", amt(10000000, 15)),
            ("158-164", "0000015"), ("165-179", amt(15000, 15)), ("180-194", amt(0, 15)),
            ("195-209", amt(0, 15)), ("210-230", b(21))]),
        k.trailer_lote(6, 3, 15000),
    ]
    # 7 (22, 21): a DARJ goes as a credit (A and B); the state has no account: zeros and blanks.
    lines += [
        k.header_lote(7, "22", "21", "030"),
        k.segmento_a(7, 1, "000", "000" + "00000" + " " + "000000000000" + " " + " ",
                     "SECRETARIA DE FAZENDA DO RIO D", "1907", 53000, data="15032024"),
        k.segmento_b(7, 2, "2", "19192000050506", "AVENIDA PRESIDENTE VARGAS, 670", "CENTRO",
                     "RIO DE JANEIRO", "20071001", "RJ", None, 53000),
        k.trailer_lote(7, 4, 53000),
    ]
    # 8 (22, 22): a GARE five days late: the modality blank padded; principal 3128.00,
    # interest 8.00 alone, fine 64.00.
    lines += [
        k.header_lote(8, "22", "22", "010"),
        k.segmento_n(8, 1, "1908", 320000, "0462", "02", [
            ("133-134", "22"), ("135-142", "10032024"), ("143-154", "110042490114"),
            ("155-167", "1234567890123"), ("168-173", "022024"), ("174-186", z("7", 13)),
            ("187-201", amt(312800, 15)), ("202-215", amt(800, 14)), ("216-229", amt(6400, 14)),
            ("230-230", " ")]),
        k.trailer_lote(8, 3, 320000),
    ]

    # 9-11 (22, 25, 26, 27): vehicle taxes: the RENAVAM's first nine digits, the plate's digits
    # (FJK4321 gives 0004321, GHI1J23 gives 0000123), "1" at 163 for licensing (26) only.
    def veiculo(lote, item, valor, receita, forma, renavam, placa, parcela):
        return k.segmento_n(lote, 1, item, valor, receita, "02", [
            ("133-134", forma), ("135-138", "2024"), ("139-147", renavam), ("148-149", "SP"),
            ("150-154", "07107"), ("155-161", placa), ("162-162", parcela),
            ("163-163", "1" if forma == "26" else " "), ("164-230", b(67))])

    lines += [
        k.header_lote(9, "22", "25", "010"),
        veiculo(9, "1909", 153075, "1031", "25", "123456789", "0004321", "1"),
        k.trailer_lote(9, 3, 153075),
        k.header_lote(10, "22", "26", "010"),
        veiculo(10, "1910", 16022, "1040", "26", "987654321", "0000123", " "),
        k.trailer_lote(10, 3, 16022),
        k.header_lote(11, "22", "27", "010"),
        veiculo(11, "1911", 523, "1050", "27", "123456789", "0004321", " "),
        k.trailer_lote(11, 3, 523),
    ]
    assert len(lines) == 37
    lines.append(k.trailer_arquivo(11, 38))
    return lines


if __name__ == "__main__":
    write("brasil_credito.rem", brasil_credito())
    write("brasil_cnab240.rem", brasil())
    write("real_cnab240.rem", real())
