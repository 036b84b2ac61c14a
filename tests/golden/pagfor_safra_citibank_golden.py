#!/usr/bin/env python3
"""Writes the Bradesco Pag-For (both versions), Safra and Citibank golden files.

Every record below is written out from the layout tables by hand: each field's positions and its
text as the table says it must read for the demo item at hand (data/demo/34_bradesco_pagfor.sql,
35_safra.sql, 36_citibank.sql), written on 14/03/2024 at 10:20:30. The helpers only pad and
check; nothing here shares code with the writers. Run it after changing a record by hand:
    python3 tests/golden/pagfor_safra_citibank_golden.py
"""
from golden_fields import b, rec, s, write, z

EMPRESA_40 = "KEMTO INDUSTRIA E COMERCIO LTDA"
EMPRESA_30 = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30

# ------------------------------------------------------------------------------------------------
# Bradesco Pag-For (CNAB 500), payment 141.


def pagfor_header():
    return rec([
        ("001-001", "0"), ("002-009", "00123456"), ("010-010", "2"),
        ("011-025", "011222333000181"), ("026-065", s(EMPRESA_40, 40)), ("066-067", "20"),
        ("068-068", "1"), ("069-073", "00141"), ("074-078", "00000"), ("079-086", "20240314"),
        ("087-092", "102030"), ("093-097", b(5)), ("098-100", b(3)), ("101-105", b(5)),
        ("106-106", "0"), ("107-180", b(74)), ("181-260", b(80)), ("261-494", b(234)),
        ("495-500", "000001"),
    ], 500)


def pagfor_transacao(pessoa, banco, agencia, ref, carteira, nosso, vencimento, emissao, desconto_em,
                     fator, documento, bruto, desconto, acrescimo, tipo_doc, numero_doc, modalidade,
                     rastreio_5, hora, info, titulo, origem, tipo_conta, seq):
    # pessoa: the fields 002-095, the supplier's or the favoured party's.
    return rec([("001-001", "1")] + pessoa + [
        ("096-098", banco), ("099-119", agencia), ("120-135", s(ref, 16)), ("136-138", carteira),
        ("139-150", nosso), ("151-165", b(15)), ("166-173", vencimento), ("174-181", emissao),
        ("182-189", desconto_em), ("190-190", "0"), ("191-194", fator),
        ("195-204", z(documento, 10)), ("205-219", z(bruto, 15)), ("220-234", z(desconto, 15)),
        ("235-249", z(acrescimo, 15)), ("250-251", tipo_doc), ("252-261", numero_doc),
        ("262-263", b(2)), ("264-265", modalidade), ("266-273", "20240315"), ("274-276", b(3)),
        ("277-278", "01"), ("279-288", b(10)), ("289-289", rastreio_5), ("290-291", "00"),
        ("292-295", s(hora, 4)), ("296-310", b(15)), ("311-325", b(15)), ("326-331", b(6)),
        ("332-371", b(40)), ("372-372", " "), ("373-373", " "), ("374-413", info),
        ("414-415", "00"), ("416-450", s(titulo, 35)), ("451-472", b(22)),
        ("473-477", origem), ("478-478", " "), ("479-479", tipo_conta),
        ("480-486", "0098123"), ("487-494", b(8)), ("495-500", z(seq, 6)),
    ], 500)


def fornecedor(tipo, documento, nome, endereco, cep):
    return [("002-002", tipo), ("003-017", documento), ("018-047", s(nome, 30)),
            ("048-087", s(endereco, 40)), ("088-095", cep)]


def favorecido(tipo, documento, nome):
    return [("002-002", tipo), ("003-017", documento), ("018-047", s(nome, 30)),
            ("048-087", b(40)), ("088-095", "00000000")]


AGENCIA_C = "00000 " + "0" * 13 + "  "   # no agency block of its own
ZEROS_12 = "0" * 12
ZEROS_10 = "0" * 10
DOC_TED = lambda finalidade: " " + "000000" + finalidade + "01" + b(29)  # 03, 07, 08


def pagfor(versao):
    v1 = versao == 1
    # 14102 names a favoured party; the transfer 14111 always does.
    pessoa_14102 = (favorecido("1", "111444777000035", "MARIA APARECIDA SOUZA") if v1 else
                    fornecedor("2", "045789123000191", "GRAFICA BANDEIRANTES LTDA",
                               "RUA DOS BANDEIRANTES, 88", "01124010"))
    pessoa_14111 = (favorecido("2", "011222333000181", EMPRESA_30) if v1 else
                    fornecedor("2", "011222333000181", EMPRESA_30, "AV. PAULISTA, 1000",
                               "01310100"))
    lines = [pagfor_header()]
    # 14101 (01): a natural person's CPF in 15 (nine digits, 0000, two check digits); two days
    # late: fine 30.00 + interest 1.00 as the addition; document 01 "123-4/5" gives 12345.
    lines.append(pagfor_transacao(
        fornecedor("1", "390533447000005", "JOSE CARLOS MENDONCA",
                   "RUA CONSELHEIRO CRISPINIANO, 120", "01037000"),
        "237", "02345" + "6" + "0000000012345" + "7 ", "D14101", "000", ZEROS_12, "20240313",
        "20240213", "00000000", "0000", 150000, 153100, 0, 3100, "01", "0000012345", "01", "0",
        "0800", b(40), "123-4/5", "00000", "1", 2))
    # 14102 (02): payment order; agency and digit, no account; the instruction folded.
    lines.append(pagfor_transacao(
        pessoa_14102, "237", "00567" + "1" + "0" * 13 + "  ", "D14102", "000", ZEROS_12,
        "20240315", "20240301", "00000000", "0000", 80000, 80000, 0, 0, "04", ZEROS_10, "02",
        "0", "", s("PAGAR SOMENTE A FAVORECIDA", 40), "OP 2024/031", "00000", "0", 3))
    # 14103 (03): DOC to Itaú; the discount 20.00 until 18/03.
    lines.append(pagfor_transacao(
        fornecedor("2", "028047158000136", "COMERCIAL TRES IRMAOS LTDA",
                   "AVENIDA RIO BRANCO, 1500", "01206001"),
        "341", "00350" + " " + "0000000045678" + "9 ", "D14103", "000", ZEROS_12, "20240320",
        "20240220", "20240318", "0000", 100000, 98000, 2000, 0, "04", ZEROS_10, "03", "0", "",
        DOC_TED("01"), "NF 55012", "00000", "0", 4))
    # 14104 (05): savings account; daily discount 0.50 for the 11 days from 14/03 to 25/03,
    # dated by the due date as the discount has no date of its own.
    lines.append(pagfor_transacao(
        fornecedor("1", "987654321000000", "ANA BEATRIZ GONCALVES", "RUA TREZE DE MAIO, 45",
                   "01327000"),
        "237", "03456" + "0" + "0000000076543" + "2 ", "D14104", "000", ZEROS_12, "20240325",
        "20240305", "20240325", "0000", 60000, 59450, 550, 0, "04", ZEROS_10, "05", "0", "",
        b(40), "RPA 77", "00000", "2", 5))
    # 14105 (07): TED to Banco do Brasil; a title of origin "L".
    lines.append(pagfor_transacao(
        fornecedor("2", "009458761000166", "AUTO PECAS SAO CRISTOVAO LTDA",
                   "AVENIDA DO ESTADO, 7001", "01516100"),
        "001", "03064" + "1" + "0000000001234" + "X ", "D14105", "000", ZEROS_12, "20240315",
        "20240215", "00000000", "0000", 230000, 230000, 0, 0, "04", ZEROS_10, "07", "0", "",
        DOC_TED("01"), "NF 9087", "00298", "0", 6))
    # 14106 (08): TED to Caixa; the rebate 10.00, dated by the due date.
    lines.append(pagfor_transacao(
        fornecedor("2", "076543210000198", "LATICINIOS SERRA AZUL S.A.",
                   "RODOVIA FERNAO DIAS, KM 62", "12940000"),
        "104", "00890" + " " + "0000000000456" + "3 ", "D14106", "000", ZEROS_12, "20240315",
        "20240228", "20240315", "0000", 125075, 124075, 1000, 0, "04", ZEROS_10, "08", "0", "",
        DOC_TED("01"), "NF 3321", "00000", "0", 7))
    # 14107 (30 at Bradesco): the tracking code for the reference, no information block.
    lines.append(pagfor_transacao(
        fornecedor("2", "019183044000122", "EMBALAGENS PAULISTA LTDA", "RUA CACHOEIRA, 300",
                   "03024000"),
        "237", AGENCIA_C, "0237202403150001", "000", ZEROS_12, "20240315", "20240214",
        "00000000", "0000", 89000, 89000, 0, 0, "04", ZEROS_10, "30", "5", "", b(40), "DP 4455",
        "00000", "0", 8))
    # 14108 (30 at Itaú): the bank of its bar code; free field, bar-code digit, currency and the
    # acknowledgement "S".
    lines.append(pagfor_transacao(
        fornecedor("2", "003342168000173", "QUIMICA FINA DO VALE LTDA",
                   "AVENIDA INDEPENDENCIA, 2500", "12242000"),
        "341", AGENCIA_C, "0341202403150002", "000", ZEROS_12, "20240318", "20240217",
        "00000000", "0000", 76000, 76000, 0, 0, "04", ZEROS_10, "30", "5", "",
        "1090000778811500678907000" + "1" + "9" + "S " + b(4) + b(7), "DP 7788", "00000", "0",
        9))
    # 14109 (31 at Bradesco): wallet 09 and nosso número; the bar code's value 2450.00.
    lines.append(pagfor_transacao(
        fornecedor("2", "055284719000193", "FERRAGENS ALIANCA LTDA",
                   "RUA FLORENCIO DE ABREU, 610", "01030001"),
        "237", "02345" + "6" + "0000000012345" + "0 ", "D14109", "009", "000000054321",
        "20240325", "20240224", "00000000", "9666", 245000, 245000, 0, 0, "04", ZEROS_10, "31",
        "0", "", "2345090000005432100123450" + "5" + "9" + b(13), "NF 20240", "00000", "0", 10))
    # 14110 (31 at Itaú): no agency block, no wallet.
    lines.append(pagfor_transacao(
        fornecedor("2", "081426357000138", "DISTRIBUIDORA NORTE SUL LTDA",
                   "AVENIDA CRUZEIRO DO SUL, 1800", "03033020"),
        "341", AGENCIA_C, "D14110", "000", ZEROS_12, "20240320", "20240219", "00000000", "9661",
        132050, 132050, 0, 0, "04", ZEROS_10, "31", "0", "",
        "1090000432150350456789000" + "5" + "9" + b(13), "NF 8812", "00000", "0", 11))
    # 14111: the transfer: no document value, no emission date, document kind 01.
    lines.append(pagfor_transacao(
        pessoa_14111, "237", "00901" + "3" + "0000000054321" + "0 ", "T14111", "000", ZEROS_12,
        "20240315", "00000000", "00000000", "0000", 0, 500000, 0, 0, "01", ZEROS_10, "01", "0",
        "", b(40), "", "00000", "0", 12))
    # The sum of VALOR_BRUTO: 1531.00 + 800.00 + 980.00 + 594.50 + 2300.00 + 1240.75 + 890.00
    # + 760.00 + 2450.00 + 1320.50 + 5000.00 = 17866.75.
    lines.append(rec([
        ("001-001", "9"), ("002-007", "000013"), ("008-024", z(1786675, 17)),
        ("025-494", b(470)), ("495-500", "000013"),
    ], 500))
    return lines


# ------------------------------------------------------------------------------------------------
# Safra (CNAB 400), payment 143.


def safra_detalhe(ref, inscricao, tipo_doc, numero, pessoa, titulo, vencimento, valor,
                  modalidade, forma, seq):
    return rec([
        ("001-001", "1"), ("002-003", "02"), ("004-017", "11222333000181"),
        ("018-025", "22334455"), ("026-028", b(3)), ("029-035", "0000019"), ("036-037", b(2)),
        ("038-062", s(ref, 25)), ("063-076", inscricao), ("077-079", s(tipo_doc, 3)),
        ("080-089", s(numero, 10)), ("090-090", "1"), ("091-106", b(16)), ("107-107", pessoa),
        ("108-108", "C"), ("109-110", "01"), ("111-120", z(titulo, 10)),
        ("121-126", vencimento), ("127-139", z(valor, 13)), ("140-142", s(modalidade, 3)),
    ] + forma + [("395-400", z(seq, 6))], 400)


def safra():
    header = rec([
        ("001-001", "0"), ("002-002", "1"), ("003-009", "REMESSA"), ("010-011", "11"),
        ("012-026", "PAGTOS FORNECED"), ("027-034", "22334455"), ("035-035", "S"),
        ("036-037", b(2)), ("038-044", "0000019"), ("045-046", b(2)),
        ("047-076", s(EMPRESA_30, 30)), ("077-079", "422"), ("080-094", "BANCO SAFRA S.A"),
        ("095-100", "140324"), ("101-387", b(287)), ("388-388", "S"), ("389-394", "000143"),
        ("395-400", "000001"),
    ], 400)
    # 14301 (TED): the payee at Itaú; VALOR_BRUTO 714.70 (late: 700.00 + 14.00 + 0.70);
    # "12-34/56789" is cut to 10 before the "-" and the "/" are taken out.
    ted = [
        ("143-145", "341"), ("146-152", "0000350"), ("153-155", "000"),
        ("156-165", "0000045678"), ("166-185", b(20)), ("186-192", "0000019"),
        ("193-208", b(16)), ("209-216", "60701190"), ("217-247", b(31)), ("248-263", "0" * 16),
        ("264-293", s("ATACADISTA RIO CLARO LTDA", 30)), ("294-347", b(54)),
        ("348-360", "0" * 13), ("361-366", "150324"), ("367-379", z(71470, 13)),
        ("380-383", "R$  "), ("384-391", b(8)), ("392-392", "4"), ("393-394", b(2)),
    ]
    # 14302 (CHQ): to the favoured party the item names, a natural person (her CPF in 14).
    chq = [
        ("143-165", "0" * 23), ("166-185", b(20)), ("186-192", "0" * 7), ("193-247", b(55)),
        ("248-263", "0" * 16), ("264-293", s("MARIA APARECIDA SOUZA", 30)), ("294-347", b(54)),
        ("348-360", "0" * 13), ("361-366", "150324"), ("367-379", z(35000, 13)),
        ("380-383", "R$  "), ("384-394", b(11)),
    ]
    # 14303 (COB): Itaú boleto five days late (fine 2.00 + interest 0.40) with a rebate of
    # 5.00: document 100.00 - 5.00 + 2.40 = 97.40 paid; a nosso número of 14 characters gives
    # 16 zeros.
    cob = [
        ("143-145", "341"), ("146-152", "0" * 7), ("153-155", "000"), ("156-165", "0" * 10),
        ("166-185", b(20)), ("186-192", "0000019"), ("193-208", "0" * 16), ("209-247", b(39)),
        ("248-250", "341"), ("251-263", z(500, 13)),
        ("264-293", s("CEREALISTA VALE VERDE LTDA", 30)), ("294-303", b(10)),
        ("304-347", "34192965100000100001570001234560350112234000"), ("348-360", z(240, 13)),
        ("361-366", "150324"), ("367-379", z(9740, 13)), ("380-383", "R$  "),
        ("384-394", b(11)),
    ]
    lines = [
        header,
        safra_detalhe("D" + z(14301, 24), "62018473000173", "NF", "12345678", "2", 14301,
                      "130324", 71470, "TED", ted, 2),
        safra_detalhe("D" + z(14302, 24), "00011144477735", "RC", "RC 15", " ", 14302, "150324",
                      35000, "CHQ", chq, 3),
        safra_detalhe("D" + z(14303, 24), "25814693000187", "DUP", "DUP 44102", " ", 14303,
                      "100324", 10000, "COB", cob, 4),
    ]
    # 714.70 + 350.00 + 97.40 = 1162.10; the collection form's additions 2.40 and discounts 5.00.
    lines.append(rec([
        ("001-001", "9"), ("002-124", b(123)), ("125-139", z(116210, 15)), ("140-248", b(109)),
        ("249-263", z(240, 15)), ("264-345", b(82)), ("346-360", z(500, 15)),
        ("361-364", b(4)), ("365-379", z(116210, 15)), ("380-394", b(15)),
        ("395-400", "000005"),
    ], 400))
    return lines


# ------------------------------------------------------------------------------------------------
# Citibank (CNAB 600), payment 144.


def citibank_pay(compensacao, ref, seq, cnpj, valor, nome, endereco, cidade, cep, banco_fora,
                 banco_citi):
    return rec([
        ("001-003", "PAY"), ("004-006", "076"), ("007-016", "0012345678"),
        ("017-022", "240315"), ("023-025", compensacao), ("026-040", z(ref, 15)),
        ("041-048", z(seq, 8)), ("049-062", cnpj), ("063-065", "BRL"), ("066-075", b(10)),
        ("076-090", z(valor, 15)), ("091-096", "000000"), ("097-156", b(60)),
        ("157-162", "000000"), ("163-164", "01"), ("165-166", "01"), ("167-246", s(nome, 80)),
        ("247-276", s(endereco, 30)), ("277-291", s(cidade, 15)), ("292-293", "SP"),
        ("294-301", cep), ("302-312", "0" * 11),
    ] + banco_fora + [
        ("339-339", " "), ("340-341", "01"), ("342-388", b(47)), ("389-433", "0" * 45),
    ] + banco_citi + [
        ("446-448", "000"), ("449-498", "0" * 50), ("499-600", b(102)),
    ], 600)


def citibank():
    return [
        # 14401: a payee at Citibank: no clearing chamber, its account at 434-443 and "01".
        citibank_pay("000", 14401, 2, "47091538000112", 320000, "CITRUS EXPORTADORA LTDA",
                     "AVENIDA ENGENHEIRO LUIS CARLOS", "SAO PAULO", "04571000",
                     [("313-315", "000"), ("316-319", "0000"), ("320-323", b(4)),
                      ("324-338", "0" * 15)],
                     [("434-443", "0001234567"), ("444-445", "01")]),
        # 14402: a DOC ("700") to a payee at Itaú, whose title has a discount of 15.00: the bank
        # pays 485.00.
        citibank_pay("700", 14402, 3, "36472915000147", 48500, "TEXTIL SANTA HELENA LTDA",
                     "RUA JOSE PAULINO, 520", "SAO PAULO", "01120000",
                     [("313-315", "341"), ("316-319", "0350"), ("320-323", b(4)),
                      ("324-338", "000000000098765")],
                     [("434-443", "0" * 10), ("444-445", "00")]),
        # Two payments of 3200.00 + 485.00 = 3685.00.
        rec([
            ("001-003", "TRL"), ("004-018", z(2, 15)), ("019-033", z(368500, 15)),
            ("034-048", "0" * 15), ("049-063", z(2, 15)), ("064-100", b(37)),
        ], 100),
    ]


if __name__ == "__main__":
    write("pagfor_v1.rem", pagfor(1))
    write("pagfor_v2.rem", pagfor(2))
    write("safra.rem", safra())
    write("citibank.rem", citibank())
