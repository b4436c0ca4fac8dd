/*
 * Holds two fixed trees, the handbook's contents and the help window's, each as a flat array with
 * a map from node positions to page files. Nesting is expressed by level alone: a node's parent is
 * the nearest earlier node with a smaller level. The maps refer to nodes by array index, which
 * ties the arrays together, so inserting or removing a node shifts the later positions and the map
 * entries must shift with them. The accessors hand out views of the arrays without copying.
 */
#include "contents/contents_table.h"

namespace handbook {

namespace {

// The table of contents in pre-order: a node, then its children, then its next sibling.
// Texts are exactly as the reader sees them, trailing spaces included.
constexpr ContentsNode kNodes[] = {
    { 0, u"1. Общий технический курс" }, // 0
    { 1, u"1.1. Основные положения механики" }, // 1
    { 1, u"1.2. Механизмы передачи вращения" }, // 2
    { 2, u"1.2.1 Зубчатые передачи" }, // 3
    { 2, u"1.2.2 Фрикционные колеса-катки" }, // 4
    { 2, u"1.2.3 Ременные передачи" }, // 5
    { 2, u"1.2.4 Цепные передачи" }, // 6
    { 2, u"1.2.5 Валы, оси, подшипники" }, // 7
    { 1, u"1.3 Основы электротехники" }, // 8
    { 2, u"1.3.1 Электрическая цепь постоянного тока " }, // 9
    { 2, u"1.3.2 Источники постоянного тока " }, // 10
    { 2, u"1.3.3 Электромагнетизм" }, // 11
    { 2, u"1.3.4 Электромагнитная индукция" }, // 12
    { 2, u"1.3.5 Электрическая цепь переменного тока " }, // 13
    { 2, u"1.3.6 Включение потребителей в цепь " }, // 14
    { 0, u"2. Тарные грузы, пакетирование" }, // 15
    { 0, u"3. Погрузчики - классификация и характеристики" }, // 16
    { 0, u"4. Устройство погрузчиков" }, // 17
    { 0, u"5. Рабочее оборудование" }, // 18
    { 1, u"5.1 Грузоподъемник автопогрузчиков" }, // 19
    { 1, u"5.2 Гидросистема погрузчиков" }, // 20
    { 2, u"5.2.1 Принцип действия гидростатической передачи" }, // 21
    { 2, u"5.2.2 Агрегаты гидросистемы погрузчиков" }, // 22
    { 2, u"5.2.3 Насосы гидросистемы" }, // 23
    { 2, u"5.2.4 Гидроцилиндры" }, // 24
    { 2, u"5.2.5 Соединение агрегатов гидросистемы" }, // 25
    { 1, u"5.3 Ходовая часть электропогрузчика" }, // 26
    { 2, u"5.3.1 Ведущий мост" }, // 27
    { 2, u"5.3.2 Дифференциал" }, // 28
    { 2, u"5.3.3 Рулевое управление" }, // 29
    { 2, u"5.3.4 Тормозная система" }, // 30
    { 1, u"5.4 Электрооборудование погрузчика" }, // 31
    { 2, u"5.4.1 Основные системы электрооборудования" }, // 32
    { 2, u"5.4.2 Аккумуляторная батарея" }, // 33
    { 0, u"6. Техническое обслуживание погрузчиков" }, // 34
    { 1, u"6.1 Ввод в эксплуатацию нового погрузчика" }, // 35
    { 1, u"6.2 Обслуживание АКБ" }, // 36
    { 1, u"6.3 Обслуживание грузозахватных приспособлений" }, // 37
    { 1, u"6.4 Ежесменное техническое обслуживание" }, // 38
    { 1, u"6.5 ТО1" }, // 39
    { 1, u"6.6 ТО2" }, // 40
    { 1, u"6.7 ТО3" }, // 41
    { 1, u"6.8 Вывод из эксплуатации погрузчика " }, // 42
    { 0, u"7.  Погрузочно-разгрузочные и складские работы" }, // 43
    { 1, u"7.1 Устойчивость погрузчика" }, // 44
    { 2, u"7.1.1 Центр тяжести груза и погрузчика" }, // 45
    { 2, u"7.1.2 Факторы устойчивости" }, // 46
    { 2, u"7.1.3 Действия водителя при опрокидывании погрузчика" }, // 47
};

// The page opened by each leaf, by the leaf's position in the pre-order numbering.
constexpr PageMapEntry kPageMap[] = {
    { 1, u"\\teoria\\1.mht" },
    { 3, u"\\teoria\\2.mht" },
    { 4, u"\\teoria\\3.mht" },
    { 5, u"\\teoria\\4.mht" },
    { 6, u"\\teoria\\5.mht" },
    { 7, u"\\teoria\\6.mht" },
    { 9, u"\\teoria\\7.mht" },
    { 10, u"\\teoria\\8.mht" },
    { 11, u"\\teoria\\9.mht" },
    { 12, u"\\teoria\\10.mht" },
    { 13, u"\\teoria\\11.mht" },
    { 14, u"\\teoria\\12.mht" },
    { 15, u"\\teoria\\13.mht" },
    { 16, u"\\teoria\\14.mht" },
    { 17, u"\\teoria\\15.mht" },
    { 19, u"\\teoria\\16.mht" },
    { 21, u"\\teoria\\17.mht" },
    { 22, u"\\teoria\\18.mht" },
    { 23, u"\\teoria\\19.mht" },
    { 24, u"\\teoria\\20.mht" },
    { 25, u"\\teoria\\21.mht" },
    { 27, u"\\teoria\\22.mht" },
    { 28, u"\\teoria\\23.mht" },
    { 29, u"\\teoria\\24.mht" },
    { 30, u"\\teoria\\25.mht" },
    { 32, u"\\teoria\\26.mht" },
    { 33, u"\\teoria\\27.mht" },
    { 35, u"\\teoria\\28.mht" },
    { 36, u"\\teoria\\29.mht" },
    { 37, u"\\teoria\\30.mht" },
    { 38, u"\\teoria\\31.mht" },
    { 39, u"\\teoria\\32.mht" },
    { 40, u"\\teoria\\33.mht" },
    { 41, u"\\teoria\\34.mht" },
    { 42, u"\\teoria\\35.mht" },
    { 45, u"\\teoria\\36.mht" },
    { 46, u"\\teoria\\37.mht" },
    { 47, u"\\teoria\\38.mht" },
};

// The help window's contents: the program's own pages, under one heading that has no page.
constexpr ContentsNode kHelpNodes[] = {
    { 0, u"Содержание" }, // 0
    { 1, u"Главное окно" }, // 1
    { 1, u"Поиск" }, // 2
    { 1, u"Печать" }, // 3
    { 1, u"О программе" }, // 4
};

// Positions count within kHelpNodes, not kNodes. The heading takes position 0, so the entries
// start at 1: position 2, "Поиск", opens \Spravka\Poisk.mht.
constexpr PageMapEntry kHelpPageMap[] = {
    { 1, u"\\Spravka\\GlavnOkno.mht" },
    { 2, u"\\Spravka\\Poisk.mht" },
    { 3, u"\\Spravka\\Pechat.mht" },
    { 4, u"\\Spravka\\o_programme.mht" },
};

} // namespace

// An element's index in this span is the position that pageMap() uses. The array and the literals
// its views point to have static storage, so the span and the texts stay valid for the whole run.
std::span<const ContentsNode> contentsNodes()
{
    return kNodes;
}

// Positions and page numbers differ, because headings take up positions but have no page: position
// 3, "1.2.1 Зубчатые передачи", maps to \teoria\2.mht since nodes 0 and 2 are headings. A lookup
// must allow for no match, as with position 8.
std::span<const PageMapEntry> pageMap()
{
    return kPageMap;
}

std::span<const ContentsNode> helpContentsNodes()
{
    return kHelpNodes;
}

// Belongs with helpContentsNodes() only: position 1 here is "Главное окно", while in pageMap() it
// is topic 1.1. Nothing in a PageMapEntry tells which tree it refers to.
std::span<const PageMapEntry> helpPageMap()
{
    return kHelpPageMap;
}

} // namespace handbook
