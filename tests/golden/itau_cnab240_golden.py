#!/usr/bin/env python3
"""Writes the Itaú CNAB 240 golden files from records listed field by field.

Every record below is written out from the layout tables by hand: each field's positions and its
text as the table says it must read for the item at hand. The helpers only pad and check; nothing
here shares code with the writer. Run it after changing a record by hand:
    python3 tests/golden/itau_cnab240_golden.py
"""
from golden_fields import b, rec as record, s, write, z


def amt(cents, n):
    return z(cents, n)


def rec(fields, length=240):
    return record(fields, length)


HOJE, AGORA, PAGTO = "14032024", "102030", "15032024"
CNPJ = "11222333000181"
EMPRESA = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30


def header_arquivo():
    return rec([
        ("001-003", "341"), ("004-007", "0000"), ("008-008", "0"), ("009-014", b(6)),
        ("015-017", "080"), ("018-018", "2"), ("019-032", CNPJ), ("033-052", b(20)),
        ("053-057", "00501"), ("058-058", " "), ("059-070", "000000012345"), ("071-071", " "),
        ("072-072", "6"), ("073-102", s(EMPRESA, 30)), ("103-132", s("BANCO ITAU SA", 30)),
        ("133-142", b(10)), ("143-143", "1"), ("144-151", HOJE), ("152-157", AGORA),
        ("158-166", "000000000"), ("167-171", "00000"), ("172-240", b(69)),
    ])


def header_lote(lote, finalidade, modalidade):
    return rec([
        ("001-003", "341"), ("004-007", z(lote, 4)), ("008-008", "1"), ("009-009", "C"),
        ("010-011", finalidade), ("012-013", modalidade), ("014-016", "040"), ("017-017", " "),
        ("018-018", "2"), ("019-032", CNPJ), ("033-052", b(20)), ("053-057", "00501"),
        ("058-058", " "), ("059-070", "000000012345"), ("071-071", " "), ("072-072", "6"),
        ("073-102", s(EMPRESA, 30)), ("103-132", b(30)), ("133-142", b(10)),
        # "Av. Paulista, 1578 - 12º andar": upper case leaves º, folding then gives "o".
        ("143-172", "AV. PAULISTA, 1578 - 12o ANDAR"), ("173-177", "00000"),
        ("178-192", b(15)), ("193-212", s("SAO PAULO", 20)), ("213-217", "01310"),
        ("218-220", "200"), ("221-222", "SP"), ("223-230", b(8)), ("231-240", b(10)),
    ])


def trailer_lote(lote, registros, soma):
    return rec([
        ("001-003", "341"), ("004-007", z(lote, 4)), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", z(registros, 6)), ("024-041", amt(soma, 18)), ("042-059", z(0, 18)),
        ("060-230", b(171)), ("231-240", b(10)),
    ])


def trailer_lote_contas(lote, registros, soma):
    return rec([
        ("001-003", "341"), ("004-007", z(lote, 4)), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", z(registros, 6)), ("024-041", amt(soma, 18)), ("042-056", amt(soma, 15)),
        ("057-230", b(174)), ("231-240", b(10)),
    ])


def trailer_lote_tributos(lote, registros, principais, segunda, acrescimos, arrecadado):
    # principais: the sum of the segments N principals (the nominal); arrecadado: the sum of the
    # totals collected (VALOR_BRUTO).
    return rec([
        ("001-003", "341"), ("004-007", z(lote, 4)), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", z(registros, 6)), ("024-037", amt(principais, 14)),
        ("038-051", amt(segunda, 14)), ("052-065", amt(acrescimos, 14)),
        ("066-079", amt(arrecadado, 14)), ("080-230", b(151)), ("231-240", b(10)),
    ])


def trailer_arquivo(lotes, registros):
    return rec([
        ("001-003", "341"), ("004-007", "9999"), ("008-008", "9"), ("009-017", b(9)),
        ("018-023", z(lotes, 6)), ("024-029", z(registros, 6)), ("030-240", b(211)),
    ])


def detalhe(lote, seq, segmento):
    return [("001-003", "341"), ("004-007", z(lote, 4)), ("008-008", "3"),
            ("009-013", z(seq, 5)), ("014-014", segmento)]


def segmento_a(lote, seq, conta, nome, ref, valor, cnpj, ispb="0" * 15):
    return rec(detalhe(lote, seq, "A") + [
        ("015-017", "000"), ("018-043", conta), ("044-073", s(nome, 30)), ("074-093", s(ref, 20)),
        ("094-101", PAGTO), ("102-104", "009"), ("105-119", ispb), ("120-134", amt(valor, 15)),
        ("135-149", b(15)), ("150-154", b(5)), ("155-162", "0" * 8), ("163-177", "0" * 15),
        ("178-195", b(18)), ("196-197", b(2)), ("198-203", "000000"), ("204-217", cnpj),
        ("218-219", b(2)), ("220-224", b(5)), ("225-229", b(5)), ("230-230", "0"),
        ("231-240", b(10)),
    ])


def segmento_b(lote, seq, pessoa, cnpj, endereco, bairro, cidade, cep, uf, email, chave=b(3)):
    return rec(detalhe(lote, seq, "B") + [
        ("015-017", chave), ("018-018", pessoa), ("019-032", cnpj), ("033-062", s(endereco, 30)),
        ("063-067", b(5)), ("068-082", b(15)), ("083-097", s(bairro, 15)),
        ("098-117", s(cidade, 20)), ("118-125", cep), ("126-127", uf),
        ("128-227", s(email, 100)), ("228-230", b(3)), ("231-240", b(10)),
    ])


def segmento_j(lote, seq, barras, nome, vencimento, nominal, descontos, acrescimos, pago, ref):
    return rec(detalhe(lote, seq, "J") + [
        ("015-017", "000"), ("018-061", barras), ("062-091", s(nome, 30)),
        ("092-099", vencimento), ("100-114", amt(nominal, 15)), ("115-129", amt(descontos, 15)),
        ("130-144", amt(acrescimos, 15)), ("145-152", PAGTO), ("153-167", amt(pago, 15)),
        ("168-182", "0" * 15), ("183-202", s(ref, 20)), ("203-215", b(13)), ("216-230", b(15)),
        ("231-240", b(10)),
    ])


def segmento_j52(lote, seq, favorecido, cnpj_favorecido, final):
    return rec(detalhe(lote, seq, "J") + [
        ("015-017", "000"), ("018-019", "52"), ("020-020", "2"),
        ("021-035", "0" + CNPJ), ("036-075", s("KEMTO INDUSTRIA E COMERCIO LTDA", 40)),
        ("076-076", "2"), ("077-091", cnpj_favorecido), ("092-131", s(favorecido, 40)),
    ] + final)


def segmento_o(lote, seq, linha, nome, vencimento, nominal, pago, ref):
    return rec(detalhe(lote, seq, "O") + [
        ("015-017", "000"), ("018-065", linha), ("066-095", nome), ("096-103", vencimento),
        ("104-106", "REA"), ("107-121", amt(nominal, 15)), ("122-136", amt(pago, 15)),
        ("137-144", PAGTO), ("145-159", "0" * 15), ("160-174", b(15)), ("175-194", s(ref, 20)),
        ("195-215", b(21)), ("216-230", b(15)), ("231-240", b(10)),
    ])


NOME_N = s("KEMTO INDUSTRIA E COMERCIO LTD", 30)


def segmento_n(lote, seq, forma, ref):
    return rec(detalhe(lote, seq, "N") + [("015-017", "000")] + forma + [
        ("166-195", NOME_N), ("196-215", s(ref, 20)), ("216-230", b(15)), ("231-240", b(10)),
    ])


def segmento_b_tributo(lote, seq, endereco, bairro, cidade, cep, uf, gare=None):
    meio = gare if gare else [("128-166", b(39))]
    return rec(detalhe(lote, seq, "B") + [
        ("015-032", b(18)), ("033-062", s(endereco, 30)), ("063-067", b(5)), ("068-082", b(15)),
        ("083-097", s(bairro, 15)), ("098-117", s(cidade, 20)), ("118-125", cep),
        ("126-127", uf)] + meio + [("167-240", b(74))])


def conta_itau(agencia, conta, digito):
    return "000" + "341" + "0" + agencia + " " + "0000000" + conta + " " + digito


def conta_outro(banco, agencia, conta, digito):
    return "000" + banco + agencia + " " + conta + " " + digito


# ---------------------------------------------------------------------------------------------
# itau_credito.rem: one batch of modality 01 with two items: 8 lines.

def credito():
    return [
        header_arquivo(),
        header_lote(1, "20", "01"),
        segmento_a(1, 1, conta_itau("1234", "56789", "0"), "PAPELARIA CONCEICAO LTDA", "101",
                   150000, "45321876000178"),
        segmento_b(1, 2, "2", "45321876000178", "RUA SAO BENTO, 45", "CENTRO", "SAO PAULO",
                   "01011100", "SP", "FINANCEIRO@PAPELARIACONCEICAO.COM.BR"),
        segmento_a(1, 3, conta_itau("0088", "07012", "3"), "GRAFICA IRMAOS NOBREGA LTDA", "102",
                   32045, "60174648000106"),
        # "Rua Voluntários da Pátria, 1200" folded has 31 characters: cut to 30.
        segmento_b(1, 4, "2", "60174648000106", "RUA VOLUNTARIOS DA PATRIA, 120", "SANTANA",
                   "SAO PAULO", "02011000", "SP", "CONTAS@GRAFICANOBREGA.COM.BR"),
        trailer_lote(1, 6, 182045),
        trailer_arquivo(1, 8),
    ]


# itau_credito_grande.rem: the same batch with 9 999 999 999 999,99 for the first item: the
# batch sums 10 000 000 000 320,44, past 10^13, every cent kept.
def credito_grande():
    lines = credito()
    lines[2] = segmento_a(1, 1, conta_itau("1234", "56789", "0"), "PAPELARIA CONCEICAO LTDA", "101",
                          999999999999999, "45321876000178")
    lines[6] = trailer_lote(1, 6, 1000000000032044)
    return lines


# ---------------------------------------------------------------------------------------------
# itau_pagamento.rem: one batch per modality of the demo payment 1.

RECEITA = ("ESPLANADA DOS MINISTERIOS, BLO", "ZONA CIVICO-ADM", "BRASILIA", "70048900", "DF")
SEFAZ = ("AVENIDA RANGEL PESTANA, 300", "SE", "SAO PAULO", "01017911", "SP")


def pagamento():
    lines = [header_arquivo()]
    # 1 (20, 01): two credits in Itaú accounts.
    lines += credito()[1:7]
    # 2 (20, 30): Itaú boleto, two days late: fine 2.00 and interest 0.50 over a nominal 97.50.
    lines += [
        header_lote(2, "20", "30"),
        segmento_j(2, 1, "341" + "9" + "2" + "9654" + "0000009750" + "1090000432151500678907000",
                   "DISTRIBUIDORA BOM PRECO LTDA", "13032024", 9750, 0, 250, 10000, "105"),
        segmento_j52(2, 2, "DISTRIBUIDORA BOM PRECO LTDA", "033456789000149",
                     [("132-132", "2"), ("133-147", "0" * 15), ("148-187", b(40)),
                      ("188-240", b(53))]),
        segmento_b(2, 3, "2", "33456789000149", "RUA DOS ANDRADAS, 812", "SANTA IFIGENIA",
                   "SAO PAULO", "01208000", "SP", "COBRANCA@BOMPRECO.COM.BR"),
        trailer_lote(2, 5, 10000),
    ]
    # 3 (20, 31): Bradesco boleto with a discount of 10.00 before its due date; a drawer.
    lines += [
        header_lote(3, "20", "31"),
        segmento_j(3, 1, "237" + "9" + "5" + "9666" + "0000050000" + "3456090000001234500123450",
                   "METALURGICA SAO JORGE LTDA", "25032024", 50000, 1000, 0, 49000, "106"),
        segmento_j52(3, 2, "METALURGICA SAO JORGE LTDA", "000394821000150",
                     [("132-132", "2"), ("133-147", "012987654000130"),
                      ("148-187", s("BANCO FOMENTO FACIL S.A.", 40)), ("188-240", b(53))]),
        segmento_b(3, 3, "2", "00394821000150", "AVENIDA DO ESTADO, 4500", "CAMBUCI", "SAO PAULO",
                   "01516000", "SP", "FINANCEIRO@METALSAOJORGE.IND.BR"),
        trailer_lote(3, 5, 49000),
    ]
    # 4 (20, 41): TED to a Bradesco account.
    lines += [
        header_lote(4, "20", "41"),
        segmento_a(4, 1, conta_outro("237", "03456", "000000012345", "7"),
                   "TRANSPORTES AVILA S.A.", "103", 275010, "00765432000193"),
        segmento_b(4, 2, "2", "00765432000193", "RODOVIA ANHANGUERA, KM 25", "JARDIM JARAGUA",
                   "SAO PAULO", "05275000", "SP", "TI@TRANSPORTESAVILA.COM.BR"),
        trailer_lote(4, 4, 275010),
    ]
    # 5 (20, 45): PIX transfer by e-mail key to a person.
    lines += [
        header_lote(5, "20", "45"),
        segmento_a(5, 1, "009" + b(23), "JOSE ANTONIO PEREIRA", "104", 8990, "00052998224725",
                   ispb="18236120" + "04" + "00000"),
        segmento_b(5, 2, "1", "00052998224725", "RUA DOUTOR LUIS GAMA, 310", "BELA VISTA",
                   "SAO PAULO", "01317000", "SP", "JOSE.PEREIRA@EXEMPLO.COM.BR", chave="02 "),
        trailer_lote(5, 4, 8990),
    ]
    # 6 (20, 47): PIX QR code.
    lines += [
        header_lote(6, "20", "47"),
        segmento_a(6, 1, conta_outro("077", "00001", "000001234567", "8"),
                   "LOJA EXEMPLO COMERCIO EIRELI", "107", 25000, "39460233000102",
                   ispb="00416968" + "04" + "00000"),
        segmento_b(6, 2, "2", "39460233000102", "RUA AUGUSTA, 2000", "CONSOLACAO", "SAO PAULO",
                   "01412000", "SP", "PAGAMENTOS@LOJAEXEMPLO.COM.BR"),
        segmento_j(6, 3, "0" * 44, "LOJA EXEMPLO COMERCIO EIRELI", "15032024", 25000, 0, 0, 25000,
                   "107"),
        segmento_j52(6, 4, "LOJA EXEMPLO COMERCIO EIRELI", "039460233000102",
                     [("132-208", s("qrpix.lojaexemplo.com.br/v2/cobv/9d36b84fc70b478fb95c12729b90ca25", 77)),
                      ("209-240", s("pagamentos@lojaexemplo.com.br", 32))]),
        trailer_lote(6, 6, 25000),
    ]
    # 7 (22, 13): electricity bill by its digitable line; the name keeps case and accents.
    lines += [
        header_lote(7, "22", "13"),
        segmento_o(7, 1, "836400000011873600480008123456789015203240000018",
                   "Companhia de Energia Elétrica ", "20032024", 18736, 18736, "108"),
        trailer_lote_contas(7, 3, 18736),
    ]
    # 8 (22, 16): DARF.
    lines += [
        header_lote(8, "22", "16"),
        segmento_n(8, 1, [
            ("018-019", "02"), ("020-023", "0561"), ("024-024", "2"), ("025-038", CNPJ),
            ("039-046", "29022024"), ("047-063", "0" * 17), ("064-077", amt(123456, 14)),
            ("078-091", "0" * 14), ("092-105", amt(0, 14)), ("106-119", amt(123456, 14)),
            ("120-127", "20032024"), ("128-135", PAGTO), ("136-165", b(30))], "109"),
        segmento_b_tributo(8, 2, *RECEITA),
        trailer_lote_tributos(8, 4, 123456, 0, 0, 123456),
    ]
    # 9 (22, 17): GPS.
    lines += [
        header_lote(9, "22", "17"),
        segmento_n(9, 1, [
            ("018-019", "01"), ("020-023", "2100"), ("024-029", "022024"), ("030-043", CNPJ),
            ("044-057", amt(84520, 14)), ("058-071", amt(0, 14)), ("072-085", "0" * 14),
            ("086-099", amt(84520, 14)), ("100-107", PAGTO), ("108-115", b(8)),
            ("116-165", b(50))], "110"),
        segmento_b_tributo(9, 2, "SAUS QUADRA 2, BLOCO O", "ASA SUL", "BRASILIA", "70070946",
                           "DF"),
        # A GPS batch repeats its principals at 038-051.
        trailer_lote_tributos(9, 4, 84520, 84520, 0, 84520),
    ]
    # 10 (22, 18): DARF Simples: 450.00 over a gross revenue of 10000.00 is 4.50%, "0450".
    lines += [
        header_lote(10, "22", "18"),
        segmento_n(10, 1, [
            ("018-019", "03"), ("020-023", "6106"), ("024-024", "2"), ("025-038", CNPJ),
            ("039-046", "29022024"), ("047-055", amt(1000000, 9)), ("056-059", "0450"),
            ("060-063", b(4)), ("064-077", amt(45000, 14)), ("078-091", amt(0, 14)),
            ("092-105", amt(0, 14)), ("106-119", amt(45000, 14)), ("120-127", "20032024"),
            ("128-135", PAGTO), ("136-165", b(30))], "111"),
        segmento_b_tributo(10, 2, *RECEITA),
        trailer_lote_tributos(10, 4, 45000, 0, 0, 45000),
    ]
    # 11 (22, 22): GARE ICMS five days late: fine 64.00 and interest 8.00 on a principal of
    # 3128.00; the bank pays 3200.00.
    lines += [
        header_lote(11, "22", "22"),
        segmento_n(11, 1, [
            ("018-019", "05"), ("020-023", "0462"), ("024-024", "2"), ("025-038", CNPJ),
            ("039-050", "110042490114"), ("051-063", "0" * 13), ("064-069", "022024"),
            ("070-082", "0" * 13), ("083-096", amt(312800, 14)), ("097-110", amt(800, 14)),
            ("111-124", amt(6400, 14)), ("125-138", amt(320000, 14)), ("139-146", "10032024"),
            ("147-154", PAGTO), ("155-165", b(11))], "112"),
        segmento_b_tributo(11, 2, *SEFAZ, gare=[
            ("128-138", s("1132433400", 11)), ("139-152", amt(7200, 14)),
            ("153-166", amt(0, 14))]),
        # Principals 3128.00 + additions 72.00 = 3200.00 collected.
        trailer_lote_tributos(11, 4, 312800, 0, 7200, 320000),
    ]
    # 12 (22, 25): IPVA with 3% off before the due date: 1215.81 - 35.41 = 1180.40.
    lines += [
        header_lote(12, "22", "25"),
        segmento_n(12, 1, [
            ("018-019", "07"), ("020-023", b(4)), ("024-024", "2"), ("025-038", CNPJ),
            ("039-042", "2024"), ("043-051", "639884962"), ("052-053", "SP"),
            ("054-058", "07107"), ("059-065", "0004521"), ("066-066", "1"),
            ("067-080", amt(121581, 14)), ("081-094", amt(3541, 14)),
            ("095-108", amt(118040, 14)), ("109-116", "25032024"), ("117-124", PAGTO),
            ("125-165", b(41))], "113"),
        segmento_b_tributo(12, 2, *SEFAZ),
        # An IPVA batch writes its discounts at 038-051: 1215.81 - 35.41 = 1180.40 collected.
        trailer_lote_tributos(12, 4, 121581, 3541, 0, 118040),
    ]
    # 13 (22, 27): DPVAT with a discount of 2.00; its trailer has no discount sum.
    lines += [
        header_lote(13, "22", "27"),
        segmento_n(13, 1, [
            ("018-019", "08"), ("020-023", b(4)), ("024-024", "2"), ("025-038", CNPJ),
            ("039-042", "2024"), ("043-051", "639884962"), ("052-053", "SP"),
            ("054-058", "07107"), ("059-065", "0004521"), ("066-066", "1"),
            ("067-080", amt(4410, 14)), ("081-094", amt(200, 14)), ("095-108", amt(4210, 14)),
            ("109-116", "25032024"), ("117-124", PAGTO), ("125-165", b(41))], "114"),
        segmento_b_tributo(13, 2, "RUA SENADOR DANTAS, 74", "CENTRO", "RIO DE JANEIRO",
                           "20031205", "RJ"),
        # The principal 44.10 less the discount 2.00, which 038-051 leaves out, is 42.10.
        trailer_lote_tributos(13, 4, 4410, 0, 0, 4210),
    ]
    # 14 (22, 28): FGTS by its digitable line.
    lines += [
        header_lote(14, "22", "28"),
        segmento_o(14, 1, "856700000065128002391125223330001817202403000070",
                   "Caixa Econômica Federal - FGTS", "20032024", 61280, 61280, "115"),
        trailer_lote_contas(14, 3, 61280),
    ]
    assert len(lines) == 61
    lines.append(trailer_arquivo(14, 62))
    return lines


if __name__ == "__main__":
    write("itau_credito.rem", credito())
    write("itau_credito_grande.rem", credito_grande())
    write("itau_pagamento.rem", pagamento())
