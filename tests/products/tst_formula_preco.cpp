// Price formulas: the evaluator's arithmetic and refusals, and Resolver_Formula's
// substitution, format and cut.
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "products/formula_preco.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

// Data-driven checks of avaliar_formula's exact decimal results, its refusals and its overflow
// errors. Also covers Cls_Product::Resolver_Formula's substitution, formatting and two-decimal
// cut.
class TestFormulaPreco : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts show the scale rules. Integer divided by integer stays an integer cut toward
    // zero (7/2 → 3, -7/2 → -3). A product's decimals are the sum of its factors' decimals (10.00
    // × 1.5 → 15.000). A quotient involving a decimal gets at least 6 decimals (7.0/2 → 3.500000).
    void avalia_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("custo vezes fator") << u"10.00 * 1.5"_s << u"15.000"_s;
        QTest::newRow("inteiros dividem sem resto") << u"7 / 2"_s << u"3"_s;
        QTest::newRow("inteiro negativo trunca para zero") << u"-7 / 2"_s << u"-3"_s;
        QTest::newRow("um decimal dá quociente decimal") << u"7.0 / 2"_s << u"3.500000"_s;
        QTest::newRow("quociente cortado") << u"10.00 / 3"_s << u"3.333333"_s;
        // Left to right: 10/4 is the integer 2, and 2 × 1.5 gives 3.0 with one decimal.
        QTest::newRow("inteiro dividido e multiplicado") << u"10 / 4 * 1.5"_s << u"3.0"_s;
        QTest::newRow("precedência") << u"2 + 3 * 4 - 1"_s << u"13"_s;
        QTest::newRow("parênteses") << u"(2 + 3) * (4 - 1)"_s << u"15"_s;
        // -(2.50 - 4) is 1.50; times -2 gives -3.00, keeping two decimals.
        QTest::newRow("menos unário") << u"-(2.50 - 4) * -2"_s << u"-3.00"_s;
        // Exact decimal arithmetic gives 0.3, not a binary floating-point approximation.
        QTest::newRow("soma exata") << u"0.1 + 0.2"_s << u"0.3"_s;
        // ROUND keeps the input's decimals and zeroes the dropped ones: 12.345 to 2 places is
        // 12.350. A nonzero third argument cuts instead, so 12.349 gives 12.340.
        QTest::newRow("round") << u"ROUND(12.345, 2)"_s << u"12.350"_s;
        QTest::newRow("round negativo") << u"round(-12.345, 2)"_s << u"-12.350"_s;
        QTest::newRow("round corta com terceiro argumento") << u"ROUND(12.349, 2, 1)"_s << u"12.340"_s;
        // Negative places round left of the point: 1234.5 to -1 place is 1230.0, the decimal kept.
        QTest::newRow("round às dezenas") << u"ROUND(1234.5, -1)"_s << u"1230.0"_s;
        QTest::newRow("abs") << u"ABS(-3.25)"_s << u"3.25"_s;
        QTest::newRow("ceiling") << u"CEILING(13.001)"_s << u"14"_s;
        // CEILING moves toward positive infinity (-13.9 → -13) and FLOOR toward negative infinity
        // (-13.1 → -14). Both give integer text.
        QTest::newRow("ceiling negativo") << u"CEILING(-13.9)"_s << u"-13"_s;
        QTest::newRow("floor negativo") << u"FLOOR(-13.1)"_s << u"-14"_s;
        QTest::newRow("espaços e quebras") << u"  ( 1 +\n 2 )\t* 3 "_s << u"9"_s;
        QTest::newRow("número sem inteiros") << u".5 * 4"_s << u"2.0"_s;
        // 3000000000 is above int's maximum 2147483647, so it is read as a decimal. The quotient
        // then has 6 decimals instead of being cut to an integer.
        QTest::newRow("inteiro além do int é decimal") << u"3000000000 / 7"_s << u"428571428.571428"_s;
        QTest::newRow("grande exato") << u"99999999999999.9999 + 0.0001"_s << u"100000000000000.0000"_s;
        // Places beyond every digit round to 0 at the value's scale, whatever their size.
        QTest::newRow("round a casas muito negativas") << u"ROUND(1.55, -2147483646)"_s << u"0.00"_s;
        // -2147483647 - 1 yields int's minimum without writing 2147483648, which would be past
        // int's range.
        QTest::newRow("round ao menor int") << u"ROUND(15.5, -2147483647 - 1)"_s << u"0.0"_s;
        QTest::newRow("round ao menor int mais um") << u"ROUND(15.5, -2147483647)"_s << u"0.0"_s;
        // 39 places to the left of 38 digits leave nothing, giving 0.
        QTest::newRow("round a 39 casas negativas")
            << u"ROUND(-99999999999999999999999999999999999999, -39)"_s << u"0"_s;
        // Places far beyond the value's decimals leave it unchanged.
        QTest::newRow("round a casas muito positivas") << u"ROUND(-12.5, 2147483647)"_s << u"-12.5"_s;
        // Rounding at 10^37 carries upward: 4.99…×10^37 becomes 5×10^37, which still fits in 38
        // digits.
        QTest::newRow("round de 38 dígitos para cima")
            << u"ROUND(49999999999999999999999999999999999999, -37)"_s << u"50000000000000000000000000000000000000"_s;
        // 76 decimals cut to 20: nothing is left, and no power of ten past 128 bits is formed.
        QTest::newRow("produto de decimais minúsculos")
            << u"0.00000000000000000000000000000000000001 * -0.00000000000000000000000000000000000001"_s
            << u"0.00000000000000000000"_s;
        // With the cut argument, -38 places yields 0. The same call without the cut overflows, as
        // in estouro_data.
        QTest::newRow("round corta 38 dígitos") << u"ROUND(99999999999999999999999999999999999999, -38, 1)"_s << u"0"_s;
        // Each product, quotient, sum and difference exact, then cut to its decimals: the two
        // mantissas' product no longer has to fit in 128 bits before the cut. Each quotient of the
        // chain is cut to its own decimals (1/0.950000 to 7), so the value is 14.859984…, not the
        // exact 14.859985…
        QTest::newRow("cadeia de margens")
            << u"(10.00/(1-18.00/100)/(1-1.65/100)/(1-7.60/100)) * (1/(1-5.00/100)/(1-3.00/100)/(1-2.00/100))"_s
            << u"14.85998476989752707147"_s;
        QTest::newRow("cadeia de margens arredondada")
            << u"ROUND((10.00/(1-18.00/100)/(1-1.65/100)/(1-7.60/100)) * (1/(1-5.00/100)/(1-3.00/100)/(1-2.00/100)), 2)"_s
            << u"14.86000000000000000000"_s;
        QTest::newRow("duas cadeias de fatores")
            << u"(2463.81 / (1 - 21.11/100) * 2.71) * (3846.54 / 2.14 / (1 - 13.27/100) / (1 - 21.04/100))"_s
            << u"22214397.66327981256605035108"_s;
        QTest::newRow("produto de mantissas além de 128 bits")
            << u"0.12345678901234567890 * 1234567890.12345678901234567890"_s << u"152415787.53238836750342935775"_s;
        // A quotient keeps its decimals (here 20) while its integer part leaves the room, and at
        // least 6 with up to 32 integer digits.
        QTest::newRow("quociente por divisor de 35 dígitos")
            << u"2/0.95330761953786387053165332992315558"_s << u"2.09795868511943973187"_s;
        // 32 integer digits still leave the minimum 6 decimals. At 33 integer digits only 5
        // remain, for 38 digits in all.
        QTest::newRow("quociente de 32 dígitos inteiros")
            << u"12345678901234567890123456789012.5 / 1"_s << u"12345678901234567890123456789012.500000"_s;
        QTest::newRow("quociente de 33 dígitos inteiros")
            << u"123456789012345678901234567890123.5 / 1"_s << u"123456789012345678901234567890123.50000"_s;
        // 2^90 × 10^38, the dividend's side raised for the integer part, is 2^128 × 5^38: its
        // lower 128 bits are all zero.
        QTest::newRow("quociente por mais de 128 bits")
            << u"0.00000000000000000000000000000000000001 / 1237940039285380274899124224"_s
            << u"0.00000000000000000000"_s;
        // The divisor raised for the integer part, 77276424115910520360215039 × 10^18, has its
        // second word all ones, which a borrow from the first crosses; the integer part (20
        // digits, just below 10^20) leaves 18 decimals.
        QTest::newRow("quociente com empréstimo por uma palavra cheia")
            << u"7727642411.591052035944343320 / 0.000000000077276424115910520360215039"_s
            << u"99999999999999999999.001499087428486084"_s;
        // A sum gives up decimals only where its integer part needs them.
        QTest::newRow("soma de 38 decimais")
            << u"1 + 0.12345678901234567890123456789012345678"_s << u"1.1234567890123456789012345678901234567"_s;
        // One integer digit plus 38 decimals would make 39 digits, so one decimal goes. The last
        // digits …45678 become …4567: cut, not rounded.
        QTest::newRow("diferença de 38 decimais cortada para zero")
            << u"-1 - 0.12345678901234567890123456789012345678"_s << u"-1.1234567890123456789012345678901234567"_s;
        // 20 integer digits leave 18 decimals, so the 10^-21 addend disappears.
        QTest::newRow("soma de escalas distantes")
            << u"12345678901234567890.5 + 0.000000000000000000001"_s << u"12345678901234567890.500000000000000000"_s;
        // 38 integer digits leave no decimals. The 0.5 is cut away rather than rounded up into a
        // 39th digit.
        QTest::newRow("soma de 38 dígitos inteiros")
            << u"99999999999999999999999999999999999999 + 0.5"_s << u"99999999999999999999999999999999999999"_s;
        // ROUND's places and third argument converted to int as the server does: cut toward zero.
        QTest::newRow("round com casas decimais") << u"ROUND(1.5, 0.5)"_s << u"2.0"_s;
        QTest::newRow("round a casas de parâmetro") << u"ROUND(10.01 * 1.57, 2.00)"_s << u"15.7200"_s;
        QTest::newRow("round a casas negativas decimais") << u"ROUND(1234.5, -1.9)"_s << u"1230.0"_s;
        QTest::newRow("round com terceiro argumento decimal") << u"ROUND(12.349, 2, 1.00)"_s << u"12.340"_s;
        QTest::newRow("round com terceiro argumento abaixo de um") << u"ROUND(12.349, 2, 0.9)"_s << u"12.350"_s;
        // 2147483647.9 converts to int's maximum and leaves 1.5 as it is. -2147483648.9 converts
        // to int's minimum, and that yields 0.0.
        QTest::newRow("round ao maior int decimal") << u"ROUND(1.5, 2147483647.9)"_s << u"1.5"_s;
        QTest::newRow("round ao menor int decimal") << u"ROUND(15.5, -2147483648.9)"_s << u"0.0"_s;
    }

    // The error text is printed only when no value comes back.
    void avalia()
    {
        QFETCH(QString, formula);
        QFETCH(QString, esperado);
        QString erro;
        const auto valor = products::avaliar_formula(formula, &erro);
        QVERIFY2(valor.has_value(), qPrintable(erro));
        QCOMPARE(valor->texto(), esperado);
    }

    // Each row must be refused with a non-empty error. It covers names left unsubstituted, SQL
    // text such as subqueries, comments, strings and a second statement, an unlisted function, bad
    // parentheses and malformed numbers.
    void recusa_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("divisão por zero") << u"10 / 0"_s;
        QTest::newRow("divisão por zero decimal") << u"10.5 / (2.0 - 2)"_s;
        QTest::newRow("nome que sobrou") << u"@CUSTO_REPOSICAO * 1.5"_s;
        QTest::newRow("nome desconhecido") << u"MARGEM * 2"_s;
        QTest::newRow("subconsulta") << u"(SELECT 1) * 2"_s;
        QTest::newRow("segundo comando") << u"1; DELETE FROM Product"_s;
        QTest::newRow("comentário") << u"1 -- 2"_s;
        QTest::newRow("texto") << u"'1' + 2"_s;
        QTest::newRow("função fora da lista") << u"POWER(2, 3)"_s;
        QTest::newRow("parêntese aberto") << u"(1 + 2"_s;
        QTest::newRow("parêntese a mais") << u"1 + 2)"_s;
        QTest::newRow("vazia") << u"  "_s;
        QTest::newRow("operador sozinho") << u"1 +"_s;
        QTest::newRow("dois pontos") << u"1.2.3"_s;
        // A comma is not read as a decimal separator.
        QTest::newRow("vírgula decimal") << u"1,5 * 2"_s;
        // The sum of two ints that passes int's maximum is refused, not widened to a decimal.
        QTest::newRow("estouro de inteiros") << u"2147483647 + 1"_s;
        QTest::newRow("estouro decimal") << u"99999999999999999999.0 * 99999999999999999999.0"_s;
        // 300 levels of nested parentheses around a single number are refused.
        QTest::newRow("aninhada demais") << QString(300, u'(') + u"1"_s + QString(300, u')');
    }

    void recusa()
    {
        QFETCH(QString, formula);
        QString erro;
        QVERIFY(!products::avaliar_formula(formula, &erro).has_value());
        QVERIFY(!erro.isEmpty());
    }

    // Rows that must fail with an error whose text mentions "estouro", not just any refusal.
    void estouro_data()
    {
        QTest::addColumn<QString>("formula");
        // 10^38 is past the widest decimal: rounding up to it overflows rather than giving 0.
        QTest::newRow("round de 38 noves") << u"ROUND(99999999999999999999999999999999999999, -38)"_s;
        QTest::newRow("round de 38 noves negativos") << u"ROUND(-99999999999999999999999999999999999999, -38)"_s;
        // ROUND keeps the input's scale. 9.99… with 37 decimals becomes 10 followed by 37
        // decimals, which is 39 digits. Likewise 0.99… with 38 decimals becomes 1 followed by 38
        // decimals.
        QTest::newRow("round a dez de 37 decimais") << u"ROUND(9.9999999999999999999999999999999999999, 0)"_s;
        QTest::newRow("round a um de 38 decimais") << u"ROUND(0.99999999999999999999999999999999999999, 0)"_s;
        QTest::newRow("soma além de 128 bits")
            << u"99999999999999999999999999999999999999 + 99999999999999999999999999999999999999"_s;
        QTest::newRow("diferença além de 128 bits")
            << u"-99999999999999999999999999999999999999 - 99999999999999999999999999999999999999"_s;
        // 2147483647 rounded to tens is 2147483650, past int's maximum.
        QTest::newRow("round de inteiro além do int") << u"ROUND(2147483647, -1)"_s;
        // Negating, dividing by -1 or taking ABS of int's minimum each gives 2147483648, one past
        // int's maximum.
        QTest::newRow("menos do menor int") << u"-(-2147483647 - 1)"_s;
        QTest::newRow("menor int dividido por menos um") << u"(-2147483647 - 1) / -1"_s;
        QTest::newRow("abs do menor int") << u"ABS(-2147483647 - 1)"_s;
        // Exactly -2^127: 39 integer digits.
        QTest::newRow("produto de -2^127") << u"18446744073709551616 * -9223372036854775808"_s;
        QTest::newRow("soma de 39 dígitos inteiros") << u"99999999999999999999999999999999999999 + 1.5"_s;
        QTest::newRow("quociente de 39 dígitos inteiros") << u"99999999999999999999999999999999999999 / 0.5"_s;
        // ROUND's places or third argument outside int's range, as the server converts them.
        QTest::newRow("round a casas além do int") << u"ROUND(1.5, 2147483648)"_s;
        QTest::newRow("round a casas decimais além do int") << u"ROUND(1.5, -2147483649.5)"_s;
        QTest::newRow("round com terceiro argumento além do int") << u"ROUND(1.5, 0, 2147483648.0)"_s;
    }

    void estouro()
    {
        QFETCH(QString, formula);
        QString erro;
        QVERIFY(!products::avaliar_formula(formula, &erro).has_value());
        QVERIFY2(erro.contains(u"estouro"_s), qPrintable(erro));
    }

    // 1.25 × 1.000000000000000000 carries 2 + 18 = 20 decimals. A 60-zero format pads with zeros
    // to "1.25" plus 58 zeros. An integer formatted "0.000" gains three zeros, and 0.99… formatted
    // "0" rounds to 1.
    void formato_com_muitas_casas()
    {
        // More places than the value holds are written as zeros, never multiplied in.
        const auto valor = products::avaliar_formula(u"1.25 * 1.000000000000000000"_s);
        QVERIFY(valor);
        QCOMPARE(valor->texto(), u"1.25000000000000000000"_s);
        QCOMPARE(products::formatar_numero(*valor, u"0."_s + QString(60, u'0')), u"1.25"_s + QString(58, u'0'));
        QCOMPARE(products::formatar_numero(*products::avaliar_formula(u"7"_s), u"0.000"_s), u"7.000"_s);
        const auto longo = products::avaliar_formula(u"0.99999999999999999999999999999999999999 * 1"_s);
        QVERIFY(longo);
        QCOMPARE(products::formatar_numero(*longo, u"0"_s), u"1"_s);
    }

    // moeda rounds to four decimals with halves away from zero on both signs: 10.00005 → 10.0001
    // and -10.00005 → -10.0001.
    void moeda_arredonda_na_quarta_casa()
    {
        QCOMPARE(products::avaliar_formula(u"10.00005 * 1"_s)->moeda()->to_text(), u"10.0001"_s);
        QCOMPARE(products::avaliar_formula(u"-10.00005 * 1"_s)->moeda()->to_text(), u"-10.0001"_s);
    }

    // Dictionary values reach the formula cut to two decimals, and the result is shaped by the
    // format. A resultado of -1 marks a row that must throw.
    void resolver_formula_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("substituida");
        QTest::addColumn<double>("resultado");
        // 12.345 reaches the formula as 12.34; 12.34 × 1.5 = 18.51 exactly.
        QTest::newRow("valor cortado e formato de duas casas")
            << u"VALOR * 1.5"_s << u"0.00"_s << u"12.34 * 1.5"_s << 18.51;
        // 1.3333 reaches it as 1.33: 9.31 shown with three decimals, then cut to two.
        QTest::newRow("formato de três casas e corte a duas")
            << u"7 * FATOR"_s << u"#,##0.000"_s << u"7 * 1.33"_s << 9.31;
        // 12.34 + 0.16 is 12.50; the "0" format rounds it to 13.
        QTest::newRow("formato sem casas arredonda") << u"VALOR + 0.16"_s << u"0"_s << u"12.34 + 0.16"_s << 13.0;
        // Records in their order: VALOR first spoils VALOR_B.
        QTest::newRow("ordem dos registros") << u"VALOR_B"_s << u""_s << u"12.34_B"_s << -1.0;
    }

    void resolver_formula()
    {
        QFETCH(QString, formula);
        QFETCH(QString, formato);
        QFETCH(QString, substituida);
        QFETCH(double, resultado);
        // Entries are replaced in list order, so VALOR is replaced inside VALOR_B before VALOR_B
        // itself is reached.
        const QList<Cls_Dicionario> dicionario { { u"VALOR"_s, 12.345 }, { u"FATOR"_s, 1.3333 }, { u"VALOR_B"_s, 2 } };
        Cls_Product produto;
        QString texto = formula;
        // On a throw, the error must carry number -1 and the source
        // "Cls_Product.Resolver_Formula()". The text is still checked afterwards, so substitution
        // has already happened in place.
        if (resultado < 0) {
            try {
                produto.Resolver_Formula(dicionario, texto, formato);
                QFAIL("a fórmula estragada foi aceita");
            } catch (const platform::Error& e) {
                QCOMPARE(e.number(), -1);
                QCOMPARE(e.source(), u"Cls_Product.Resolver_Formula()"_s);
            }
        } else {
            QCOMPARE(produto.Resolver_Formula(dicionario, texto, formato), resultado);
        }
        QCOMPARE(texto, substituida);
    }

    void resolver_formula_extremos_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("substituida");
        QTest::addColumn<double>("resultado"); // NaN when refused
        // NaN marks a row that must throw; std::isnan detects it because NaN never compares equal.
        const double recusada = std::numeric_limits<double>::quiet_NaN();
        // A negative value after a minus sign reads as a number, not as a comment.
        QTest::newRow("negativo após menos") << u"10-X"_s << -2.0 << u"10-(-2.00)"_s << 12.0;
        QTest::newRow("negativo após vezes") << u"10*-X"_s << -2.5 << u"10*-(-2.50)"_s << 25.0;
        // Values are written with two decimals; parentheses appear only around negatives, as in
        // "10-(-2.00)".
        QTest::newRow("positivo sem parênteses") << u"10-X"_s << 2.0 << u"10-2.00"_s << 8.0;
        QTest::newRow("casas muito negativas")
            << u"ROUND(X * 1.5, -2147483646)"_s << 10.0 << u"ROUND(10.00 * 1.5, -2147483646)"_s << 0.0;
        // ROUND of 38 nines to -38 places overflows. This must surface as a platform::Error
        // numbered -1 whose description mentions "estouro".
        QTest::newRow("38 noves arredondados")
            << u"ROUND(99999999999999999999999999999999999999, -38) + X"_s << 1.0
            << u"ROUND(99999999999999999999999999999999999999, -38) + 1.00"_s << recusada;
    }

    void resolver_formula_extremos()
    {
        QFETCH(QString, formula);
        QFETCH(double, valor);
        QFETCH(QString, substituida);
        QFETCH(double, resultado);
        QString texto = formula;
        if (std::isnan(resultado)) {
            try {
                Cls_Product().Resolver_Formula({ { u"X"_s, valor } }, texto, u"0.00"_s);
                QFAIL("a fórmula foi aceita");
            } catch (const platform::Error& e) {
                QCOMPARE(e.number(), -1);
                QVERIFY2(e.description().contains(u"estouro"_s), qPrintable(e.description()));
            }
        } else {
            QCOMPARE(Cls_Product().Resolver_Formula({ { u"X"_s, valor } }, texto, u"0.00"_s), resultado);
        }
        QCOMPARE(texto, substituida);
    }

    void resolver_formula_com_seis_parametros_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("substituida");
        QTest::addColumn<double>("resultado");
        // Each parameter is written with two decimals (18 → "18.00", 1.65 → "1.65"). The exact
        // chain then rounds to 14.86.
        QTest::newRow("margens e impostos") << u"ROUND((@CUSTO_REPOSICAO/(1-ICMS/100)/(1-PIS/100)/(1-COFINS/100)) * "
                                               u"(1/(1-COMISSAO/100)/(1-FRETE/100)/(1-DESPESA/100)), 2)"_s
                                            << u"0.00"_s
                                            << u"ROUND((10.00/(1-18.00/100)/(1-1.65/100)/(1-7.60/100)) * "
                                               u"(1/(1-5.00/100)/(1-3.00/100)/(1-2.00/100)), 2)"_s
                                            << 14.86;
        // A parameter put in as "2.00" works as ROUND's places: 6.666666 rounds to 6.67, where
        // the cut to two decimals alone would give 6.66.
        QTest::newRow("casas de parâmetro")
            << u"ROUND(@CUSTO_REPOSICAO / 3 * 2, CASAS)"_s << u""_s << u"ROUND(10.00 / 3 * 2, 2.00)"_s << 6.67;
    }

    // Any platform::Error becomes a test failure that shows its number and description.
    void resolver_formula_com_seis_parametros()
    {
        QFETCH(QString, formula);
        QFETCH(QString, formato);
        QFETCH(QString, substituida);
        QFETCH(double, resultado);
        const QList<Cls_Dicionario> dicionario {
            { u"@CUSTO_REPOSICAO"_s, 10 }, { u"ICMS"_s, 18 }, { u"PIS"_s, 1.65 },  { u"COFINS"_s, 7.6 },
            { u"COMISSAO"_s, 5 },          { u"FRETE"_s, 3 }, { u"DESPESA"_s, 2 }, { u"CASAS"_s, 2 }
        };
        QString texto = formula;
        try {
            QCOMPARE(Cls_Product().Resolver_Formula(dicionario, texto, formato), resultado);
        } catch (const platform::Error& e) {
            QFAIL(qPrintable(u"erro %1: %2"_s.arg(e.number()).arg(e.description())));
        }
        QCOMPARE(texto, substituida);
    }

    // With an empty dictionary the text is left untouched. 10 / 4 is integer division, giving 2,
    // returned as 2.0.
    void resolver_formula_vazia_segue_inalterada()
    {
        QString texto = u"10 / 4"_s;
        QCOMPARE(Cls_Product().Resolver_Formula({}, texto, u"0.00"_s), 2.0);
        QCOMPARE(texto, u"10 / 4"_s);
    }
};

QTEST_GUILESS_MAIN(TestFormulaPreco)
#include "tst_formula_preco.moc"
