/*
 * Lays out a report template over its datasets and returns the finished pages. Before any layout,
 * each aggregate is tied to the data band whose rows feed it and to the owner that resets it, and
 * each field reference to a column of the cached dataset row. A pass then walks the visible pages,
 * builds each band at the current row, breaks the sheet where a band does not fit and moves the
 * cursor FY down. The engine is also the evaluation context, so expressions read its current row,
 * page and sums, which makes the order of resetting, adding and placing significant.
 */
#include "Platform/Report/ReportLayout.h"

#include "Platform/Report/ReportError.h"

#include <QSet>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Heights are summed as doubles, so a band that exactly fills the sheet could miss the limit by a
// rounding error; comparisons allow this much slack.
constexpr double Epsilon = 1e-6;

// The event that sets a sum back. Never means that it runs on through the whole pass.
enum class Scope { Never, Page, Data, Group };

// Where a band stands in the template.
struct BandPlace
{
    const TReportBand *Band = nullptr;
    const TReportPage *Page = nullptr;
    // Null for page headers, page footers and bands standing directly in a section list.
    const TReportData *Data = nullptr; // the data band it belongs to
    const TReportGroup *Group = nullptr; // the group it belongs to
};

void forEachSectionBand(const TReportPage &page, const std::vector<std::unique_ptr<TReportObject>> &sections,
    const std::function<void(const BandPlace &)> &f, const std::function<void(const TReportData &)> &onData);

// Header and footer of a group are visited side by side, so this is not the print order. Detail
// bands report their own data band as their place, not the parent. Row is dereferenced unchecked
// and must exist.
void forEachDataBand(const TReportPage &page, const TReportData &data,
    const std::function<void(const BandPlace &)> &f, const std::function<void(const TReportData &)> &onData)
{
    onData(data);
    if (data.Header)
        f({ data.Header.get(), &page, &data, nullptr });
    for (const auto &g : data.Groups) {
        if (g->Header)
            f({ g->Header.get(), &page, &data, g.get() });
        if (g->Footer)
            f({ g->Footer.get(), &page, &data, g.get() });
    }
    f({ data.Row.get(), &page, &data, nullptr });
    for (const auto &d : data.Details)
        forEachDataBand(page, *d, f, onData);
    if (data.Footer)
        f({ data.Footer.get(), &page, &data, nullptr });
}

// Anything that is neither a band nor a data band is cast to a subreport, so section lists may
// hold only these three types.
void forEachSectionBand(const TReportPage &page, const std::vector<std::unique_ptr<TReportObject>> &sections,
    const std::function<void(const BandPlace &)> &f, const std::function<void(const TReportData &)> &onData)
{
    for (const auto &s : sections) {
        if (s->GetType() == TReportObject::Type::Band)
            f({ static_cast<const TReportBand *>(s.get()), &page, nullptr, nullptr });
        else if (s->GetType() == TReportObject::Type::Data)
            forEachDataBand(page, static_cast<const TReportData &>(*s), f, onData);
        else
            forEachSectionBand(page, static_cast<const TReportSubReport &>(*s).Sections, f, onData);
    }
}

/// Every band of the template with its place; onData sees every data band first.
void forEachBand(
    const TReportTemplate &t, const std::function<void(const BandPlace &)> &f,
    const std::function<void(const TReportData &)> &onData = [](const TReportData &) {})
{
    // Visibility is not looked at, so expressions in hidden pages and bands are bound and checked
    // as well.
    for (const auto &page : t.Pages) {
        if (page->PageHeader)
            f({ page->PageHeader.get(), page.get(), nullptr, nullptr });
        if (page->PageFooter)
            f({ page->PageFooter.get(), page.get(), nullptr, nullptr });
        forEachSectionBand(*page, page->Sections, f, onData);
    }
}

// The pointers lead into the band itself and stay valid only as long as the template is unchanged.
QList<const TReportExpression *> bandExpressions(const TReportBand &band)
{
    QList<const TReportExpression *> out { &band.PrintIf };
    for (const auto &item : band.Items) {
        out.append(&item->PrintIf);
        if (item->GetType() == TReportObject::Type::Text)
            for (const auto &e : static_cast<const TReportTextItem &>(*item).Text.Expressions())
                out.append(&e);
    }
    return out;
}

/// Conditions outside bands: data bands' printIf and group conditions.
QList<const TReportExpression *> dataExpressions(const TReportData &data)
{
    QList<const TReportExpression *> out { &data.PrintIf };
    for (const auto &g : data.Groups)
        out.append(&g->Condition);
    return out;
}

// Depth-first in template order: a subreport standing before a data band is searched first. Detail
// bands are not considered. Returns nullptr when there is none.
const TReportData *firstData(const std::vector<std::unique_ptr<TReportObject>> &sections)
{
    for (const auto &s : sections) {
        if (s->GetType() == TReportObject::Type::Data)
            return static_cast<const TReportData *>(s.get());
        if (s->GetType() == TReportObject::Type::SubReport)
            if (const TReportData *d = firstData(static_cast<const TReportSubReport &>(*s).Sections))
                return d;
    }
    return nullptr;
}

// Target and reset are independent: a sum in a page footer may take the rows of a named data band
// and still start again on each sheet.
struct AggregateBinding
{
    const TReportData *Target = nullptr;
    Scope ResetScope = Scope::Never;
    const void *Owner = nullptr; // the page, data band or group that resets it
};

// Resolves the data band and reset scope of every aggregate; raises EReportError.
QHash<const TReportAggregate *, AggregateBinding> bindAggregates(const TReportTemplate &t)
{
    // Names are collected in a walk of their own, so that an aggregate can name a data band that
    // comes later in the template. When two bands share a name, the first one counts.
    QHash<QString, const TReportData *> dataByName;
    forEachBand(
        t, [](const BandPlace &) {},
        [&](const TReportData &d) {
            if (!d.Name.isEmpty() && !dataByName.contains(d.Name.toLower()))
                dataByName.insert(d.Name.toLower(), &d);
            for (const TReportExpression *e : dataExpressions(d))
                if (!e->Aggregates().isEmpty())
                    throw EReportError(
                        u"Im Ausdruck „%1“ sind keine Summen erlaubt: Bedingungen von Gruppen und "
                        u"Datenbereichen gelten für eine Zeile."_s.arg(e->Source()));
        });
    QHash<const TReportAggregate *, AggregateBinding> bindings;
    forEachBand(t, [&](const BandPlace &place) {
        AggregateBinding b;
        // Default for an aggregate without a band name: the surrounding data band or, outside of
        // one, the first data band of the page.
        b.Target = place.Data ? place.Data : firstData(place.Page->Sections);
        switch (place.Band->BandKind) {
        case TReportBand::Kind::PageHeader:
        case TReportBand::Kind::PageFooter:
            b.ResetScope = Scope::Page;
            b.Owner = place.Page;
            break;
        case TReportBand::Kind::GroupHeader:
        case TReportBand::Kind::GroupFooter:
            b.ResetScope = Scope::Group;
            b.Owner = place.Group;
            break;
        case TReportBand::Kind::DataHeader:
        case TReportBand::Kind::DataRow:
        case TReportBand::Kind::DataFooter:
            b.ResetScope = Scope::Data;
            b.Owner = place.Data;
            break;
        // Keeps Scope::Never and no owner, so such a sum is cleared only at the start of a pass.
        case TReportBand::Kind::Static:
            break;
        }
        for (const TReportExpression *e : bandExpressions(*place.Band)) {
            for (const auto &aggregate : e->Aggregates()) {
                // A copy for each aggregate, because one band may hold sums over different data
                // bands. Only the target changes; the reset still follows the band where the
                // expression stands.
                AggregateBinding own = b;
                if (!aggregate->Band().isEmpty()) {
                    own.Target = dataByName.value(aggregate->Band().toLower());
                    if (!own.Target)
                        throw EReportError(
                            u"Der Ausdruck „%1“ nennt den Datenbereich „%2“, den es nicht gibt."_s.arg(
                                e->Source(), aggregate->Band()));
                } else if (!own.Target) {
                    throw EReportError(
                        u"Der Ausdruck „%1“ bildet eine Summe, aber die Seite hat keinen Datenbereich."_s.arg(
                            e->Source()));
                }
                // The key is the address of the aggregate, so the same sum written in two bands
                // has two separate accumulators.
                bindings.insert(aggregate.get(), own);
            }
        }
    });
    return bindings;
}

// A band with its texts evaluated but not yet placed: the item rectangles are relative to the band
// until put moves them.
struct BuiltBand
{
    double Height = 0;
    std::vector<TPreparedItem> Items;
};

// The fields of one dataset that the template reads; each has a column of the rows.
struct DatasetColumns
{
    QStringList Keys; // lower-case field names
};

struct DatasetState
{
    TReportDataset *Dataset = nullptr;
    QHash<QString, QString> Fields; // lower-case → name as the dataset spells it
    // Points into FColumns, which is filled in the constructor and must not grow afterwards.
    const DatasetColumns *Columns = nullptr;
    QStringList Names; // per column: the name as the dataset spells it; null where it has none
    std::vector<TReportValue> Row; // per column: the value of the current row
};

// Where the value of one field reference is found.
struct FieldSlot
{
    QString DatasetKey;
    int Column = 0;
    // Set anew in each pass, since the dataset states are rebuilt there.
    int State = -1; // index of the dataset in this pass; -1 when none is bound
};

class TLayoutEngine final : public TReportEvalContext
{
public:
    explicit TLayoutEngine(const TReportRunInput &input)
        : FIn(input)
        , FTemplate(*input.Template)
    {
        // Raises for faulty aggregates before anything is laid out.
        const auto bindings = bindAggregates(FTemplate);
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
            FAggregates.insert(it.key(), { it.value(), {} });
            FByTarget[it.value().Target].append(it.key());
            if (it.value().Owner)
                FByOwner[it.value().Owner].append(it.key());
        }
        QList<const TReportExpression *> all;
        forEachBand(
            FTemplate, [&](const BandPlace &p) { all += bandExpressions(*p.Band); },
            [&](const TReportData &d) { all += dataExpressions(d); });
        // Each reference is bound to a column of its dataset by the reference's number.
        int firstId = std::numeric_limits<int>::max(), lastId = 0;
        // Finds the range of reference numbers so that a plain vector can serve as the lookup
        // table. With numbers 40 to 44 it has five entries, and reference 42 is at index 2.
        for (const TReportExpression *e : all) {
            FUsesTotalPages = FUsesTotalPages || e->UsesTotalPages();
            for (const auto &ref : e->Fields()) {
                firstId = std::min(firstId, ref->Id);
                lastId = std::max(lastId, ref->Id);
            }
        }
        // No field is referenced. The table stays empty, and every lookup by reference falls back
        // to the names.
        if (lastId < firstId)
            return;
        FFirstRefId = firstId;
        FRefSlots.assign(static_cast<size_t>(lastId) - static_cast<size_t>(firstId) + 1, -1);
        QHash<QPair<QString, QString>, int> slots;
        for (const TReportExpression *e : all)
            for (const auto &ref : e->Fields()) {
                const QPair<QString, QString> key { ref->DatasetKey, ref->FieldKey };
                auto it = slots.constFind(key);
                if (it == slots.cend()) {
                    DatasetColumns &columns = FColumns[ref->DatasetKey];
                    // The column number is the size of Keys before the append, so the slot must be
                    // stored first: the first field gets column 0, the next one 1. References to
                    // the same field share one slot.
                    FSlots.push_back({ ref->DatasetKey, static_cast<int>(columns.Keys.size()) });
                    columns.Keys.append(ref->FieldKey);
                    it = slots.insert(key, static_cast<int>(FSlots.size() - 1));
                }
                FRefSlots[static_cast<size_t>(ref->Id - firstId)] = it.value();
            }
    }

    TPreparedReport Run()
    {
        // The first pass runs with a total of 0. If it gives 9 pages, the next one prints 9; if
        // that gives 10, a third prints 10 and the loop ends once the count agrees. The limit of
        // three repeats stops a layout whose count keeps changing.
        TPreparedReport result = pass();
        // The page count can change the texts and so the layout; a few runs settle it.
        for (int run = 0; FUsesTotalPages && run < 3 && FTotalPages != result.PageCount(); ++run) {
            FTotalPages = result.PageCount();
            result = pass();
        }
        return result;
    }

    // --- TReportEvalContext
    TReportValue Variable(const QString &name) const override
    {
        // The keys of the variables must be lower-case, because only the requested name is
        // converted.
        const auto it = FIn.Variables.constFind(name.toLower());
        if (it == FIn.Variables.cend())
            throw EReportError(u"Die Variable „%1“ gibt es nicht."_s.arg(name));
        return it.value();
    }

    // Lookup by name, for expressions whose references were not bound in the constructor. Only
    // columns that the template reads are cached; a field that exists in the dataset but has no
    // column gives a null value.
    TReportValue Field(const QString &dataset, const QString &field) const override
    {
        const int state = FStateIndex.value(dataset.toLower(), -1);
        if (state < 0)
            unknownDataset(dataset);
        const DatasetState &s = FStates[static_cast<size_t>(state)];
        const QString key = field.toLower();
        if (!s.Fields.contains(key))
            unknownField(dataset, field);
        const qsizetype column = s.Columns ? s.Columns->Keys.indexOf(key) : -1;
        return column < 0 ? TReportValue() : s.Row[static_cast<size_t>(column)];
    }

    TReportValue Field(const TReportFieldRef &ref) const override
    {
        // Numbers outside the table, or in a gap of it, belong to expressions that are not part of
        // this template.
        const int at = ref.Id - FFirstRefId;
        if (at < 0 || at >= static_cast<int>(FRefSlots.size()) || FRefSlots[static_cast<size_t>(at)] < 0)
            return Field(ref.Dataset, ref.Field); // an expression from elsewhere
        const FieldSlot &slot = FSlots[static_cast<size_t>(FRefSlots[static_cast<size_t>(at)])];
        if (slot.State < 0)
            unknownDataset(ref.Dataset);
        const DatasetState &s = FStates[static_cast<size_t>(slot.State)];
        // A null name marks a field that the template reads but the dataset lacks. The error is
        // raised only when the value is really asked for.
        if (s.Names.at(slot.Column).isNull())
            unknownField(ref.Dataset, ref.Field);
        return s.Row[static_cast<size_t>(slot.Column)];
    }

    TReportValue Aggregate(const TReportAggregate &aggregate) const override
    {
        const auto it = FAggregates.constFind(&aggregate);
        if (it == FAggregates.cend())
            throw EReportError(u"Summen sind nur in den Bereichen einer Seite erlaubt."_s);
        return it->second.Result(aggregate.GetFunction());
    }

    // startPage appends the sheet before placing its header, so the first sheet already reads 1.
    // The count runs on across the pages of the template.
    int Page() const override { return static_cast<int>(FResult.Pages.size()); }
    int TotalPages() const override { return FTotalPages; }
    // Row number within the innermost open data band, counted from 1; 0 outside of data bands.
    int Line() const override { return FLines.empty() ? 0 : FLines.back(); }

private:
    // Both are references, so the input and its template must outlive the engine.
    const TReportRunInput &FIn;
    const TReportTemplate &FTemplate;
    QHash<const TReportAggregate *, std::pair<AggregateBinding, TAggregateAccumulator>> FAggregates;
    QHash<const TReportData *, QList<const TReportAggregate *>> FByTarget;
    // The owner is compared by address only, which lets pages, data bands and groups share one
    // table.
    QHash<const void *, QList<const TReportAggregate *>> FByOwner;
    QHash<QString, DatasetColumns> FColumns; // by lower-case dataset name
    std::vector<FieldSlot> FSlots;
    std::vector<int> FRefSlots; // slot by reference number - FFirstRefId; -1 for none
    int FFirstRefId = 0;
    bool FUsesTotalPages = false;
    int FTotalPages = 0;

    // State of one pass
    std::vector<DatasetState> FStates;
    QHash<QString, int> FStateIndex; // by lower-case dataset name
    TPreparedReport FResult;
    const TReportPage *FPage = nullptr;
    // True until the first sheet of the current template page has its header; decides about
    // OnFirstPage.
    bool FFirstSheet = true;
    double FY = 0;
    // The cursor below the headers of the sheet. A cursor still at this height means that no body
    // band has taken up space yet.
    double FBodyTop = 0;
    // Lower limit for body bands and at the same time the top of the page footer.
    double FFooterTop = 0;
    // A stack with the outermost data band first; each new sheet prints these headers again in
    // this order.
    std::vector<const TReportBand *> FRepeatHeaders;
    // One row counter per open data band, innermost last.
    std::vector<int> FLines;

    // Everything a former pass left behind is cleared first, because Run may lay out the same
    // template several times.
    TPreparedReport pass()
    {
        FResult = TPreparedReport();
        FResult.Title = FTemplate.Title;
        FRepeatHeaders.clear();
        FLines.clear();
        // The only reset for sums with Scope::Never.
        for (auto &entry : FAggregates)
            entry.second.Reset();
        FStates.clear();
        FStateIndex.clear();
        for (auto it = FIn.Datasets.cbegin(); it != FIn.Datasets.cend(); ++it) {
            // A null dataset gets no state and behaves like an unknown one: its data band prints
            // nothing, and its fields raise an error.
            if (!it.value())
                continue;
            DatasetState state;
            state.Dataset = it.value();
            for (const QString &f : state.Dataset->FieldNames())
                state.Fields.insert(f.toLower(), f);
            const auto columns = FColumns.constFind(it.key());
            if (columns != FColumns.cend()) {
                state.Columns = &columns.value();
                for (const QString &key : state.Columns->Keys)
                    state.Names.append(state.Fields.value(key));
            }
            // Loads the first row at once, so that bands outside of data bands can read fields
            // too.
            state.Dataset->First();
            takeRow(state);
            // The index is the size before the push, so these two statements must keep their
            // order.
            FStateIndex.insert(it.key(), static_cast<int>(FStates.size()));
            FStates.push_back(std::move(state));
        }
        for (FieldSlot &slot : FSlots)
            slot.State = FStateIndex.value(slot.DatasetKey, -1);
        for (const auto &page : FTemplate.Pages) {
            if (!page->Visible)
                continue;
            // Each visible template page begins on a sheet of its own, even if it has no sections.
            FPage = page.get();
            FFirstSheet = true;
            startPage();
            layoutSections(page->Sections);
            finishPage(true);
        }
        return FResult;
    }

    // At the end of the data all columns are null. Columns whose field the dataset lacks also stay
    // null and are never requested from it.
    void takeRow(DatasetState &state)
    {
        state.Row.assign(static_cast<size_t>(state.Names.size()), TReportValue());
        if (state.Dataset->Eof())
            return;
        for (qsizetype i = 0; i < state.Names.size(); ++i)
            if (!state.Names.at(i).isNull())
                state.Row[static_cast<size_t>(i)] = state.Dataset->FieldValue(state.Names.at(i));
    }

    [[noreturn]] static void unknownDataset(const QString &dataset)
    {
        throw EReportError(u"Den Datensatz „%1“ gibt es nicht."_s.arg(dataset));
    }

    [[noreturn]] static void unknownField(const QString &dataset, const QString &field)
    {
        throw EReportError(u"Das Feld „%1“ gibt es im Datensatz „%2“ nicht."_s.arg(field, dataset));
    }

    // --- pages

    void startPage()
    {
        if (FResult.Pages.size() >= MaxReportPages)
            throw EReportError(u"Der Bericht hätte mehr als %1 Seiten."_s.arg(MaxReportPages));
        TPreparedPage page;
        page.Width = FPage->Width;
        page.Height = FPage->Height;
        FResult.Pages.append(page);
        FY = FPage->MarginTop;
        const TReportBand *footer = FPage->PageFooter.get();
        // The footer's space is reserved on every sheet, even where its condition or OnLastPage
        // later suppresses it. With height 297, bottom margin 10 and a footer of 15, the body ends
        // at 272.
        FFooterTop = FPage->Height - FPage->MarginBottom - (footer && footer->Visible ? footer->Height : 0);
        // Page sums may be cleared only now, after finishPage has printed the footer of the
        // previous sheet with them.
        resetOwner(FPage);
        const TReportBand *header = FPage->PageHeader.get();
        // Headers are placed without permission to break; otherwise a header that is too tall
        // would start page after page from within this method.
        if (header && (!FFirstSheet || header->OnFirstPage))
            placeBand(*header, false);
        FFirstSheet = false;
        for (const TReportBand *h : FRepeatHeaders)
            placeBand(*h, false);
        FBodyTop = FY;
    }

    // The footer is built here, at the end of the sheet, so its sums contain the rows placed so
    // far. last refers to the last sheet of the template page, not of the report.
    void finishPage(bool last)
    {
        const TReportBand *footer = FPage->PageFooter.get();
        if (!footer || !footer->Visible || (last && !footer->OnLastPage)
            || !footer->PrintIf.EvaluateCondition(*this))
            return;
        FY = FFooterTop;
        put(build(*footer));
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    // --- bands

    BuiltBand build(const TReportBand &band)
    {
        BuiltBand built;
        built.Height = band.Height;
        for (const auto &item : band.Items) {
            if (!item->Visible || !item->PrintIf.EvaluateCondition(*this))
                continue;
            TPreparedItem p;
            p.Name = item->Name;
            p.Rect = QRectF(item->Left, item->Top, item->Width, item->Height);
            p.Printable = item->Printable;
            switch (item->GetType()) {
            case TReportObject::Type::Text: {
                const auto &t = static_cast<const TReportTextItem &>(*item);
                p.ItemType = TPreparedItem::Type::Text;
                p.Html = t.Html;
                // Html texts hand the escape function to Evaluate; plain texts are evaluated as
                // they are.
                p.Text = t.Html ? t.Text.Evaluate(*this, ReportRichText::Escape) : t.Text.Evaluate(*this);
                p.Font = t.Font;
                p.Color = t.Color;
                p.Fill = t.Fill;
                p.Align = t.Align;
                p.VAlign = t.VAlign;
                p.WordWrap = t.WordWrap;
                p.Frame = t.Frame;
                p.FrameWidth = t.FrameWidth;
                p.FrameColor = t.FrameColor;
                p.Edit = t.Edit;
                p.EditWidth = t.EditWidth;
                p.EditHeight = t.EditHeight;
                // The lines are counted below, so the text must be broken first, after font,
                // rectangle and wrapping have been set.
                p.BreakText();
                if (t.Grow) {
                    const double needed
                        = static_cast<double>(p.Lines.size()) * ReportTextMetrics::LineHeight(t.Font);
                    // Items grow but never shrink. Three lines of 4.5 need 13.5; with the item at
                    // top 2, its bottom is 15.5, and a band of height 10 becomes 15.5 high.
                    p.Rect.setHeight(std::max(t.Height, needed));
                    built.Height = std::max(built.Height, p.Rect.bottom());
                }
                break;
            }
            case TReportObject::Type::Line: {
                const auto &l = static_cast<const TReportLineItem &>(*item);
                p.ItemType = TPreparedItem::Type::Line;
                p.Color = l.Color;
                p.LineWidth = l.LineWidth;
                break;
            }
            case TReportObject::Type::Picture: {
                const auto &pic = static_cast<const TReportPictureItem &>(*item);
                p.ItemType = TPreparedItem::Type::Picture;
                p.Fit = pic.Fit;
                // An image stored in the template wins. The callback is asked only when there is
                // none, and without a callback the picture stays empty.
                p.Image = !pic.Image.isNull() || !FIn.Picture ? pic.Image : FIn.Picture(pic.LookupName());
                break;
            }
            default:
                // Leaves the switch and also skips the push below, so other item types are
                // dropped.
                continue;
            }
            built.Items.push_back(std::move(p));
        }
        return built;
    }

    // Turns band coordinates into sheet coordinates and moves the cursor down by the full height
    // of the band.
    void put(BuiltBand built)
    {
        TPreparedPage &page = FResult.Pages.last();
        for (auto &item : built.Items) {
            item.Rect.translate(FPage->MarginLeft, FY);
            page.Items.push_back(std::move(item));
        }
        FY += built.Height;
    }

    bool fits(const BuiltBand &built) const
    {
        // With the limit at 272, a band of 12 still fits at 260. The second condition accepts any
        // band at the top of the body: one taller than the sheet would gain nothing from a break
        // and only leave an empty sheet behind.
        return FY + built.Height <= FFooterTop + Epsilon || FY <= FBodyTop + Epsilon;
    }

    /// Places a band, on a new page when it does not fit; afterBreak runs once the page is settled.
    void placeBand(
        const TReportBand &band, bool mayBreak = true, const std::function<void()> &afterBreak = {})
    {
        // A hidden band still runs afterBreak, so rows that are not printed count in the page sums
        // as well.
        if (!band.Visible || !band.PrintIf.EvaluateCondition(*this)) {
            if (afterBreak)
                afterBreak();
            return;
        }
        BuiltBand built = build(band);
        if (mayBreak && !fits(built)) {
            newPage();
            built = build(band); // again: the page number has changed
        }
        // Only here is it certain which sheet the band lands on.
        if (afterBreak)
            afterBreak();
        put(std::move(built));
    }

    /// Breaks the page before headers that would stand alone at its foot: the headers from
    /// here on (the data header, the group headers from the given one) and the row after them
    /// start the next page when they do not fit together.
    void keepHeadersWithRow(const TReportBand *dataHeader, const std::vector<const TReportGroup *> &groups,
        size_t fromGroup, const TReportBand &row)
    {
        double headers = 0;
        // Hidden bands count as 0. The others are built in full, since growing texts can make them
        // higher than their declared height.
        const auto height = [this](const TReportBand *band) {
            return band && band->Visible && band->PrintIf.EvaluateCondition(*this) ? build(*band).Height
                                                                                   : 0.0;
        };
        headers += height(dataHeader);
        for (size_t i = fromGroup; i < groups.size(); ++i)
            headers += height(groups[i]->Header.get());
        // With the limit at 272, the cursor at 255, headers of 14 and a row of 5, the end would be
        // 274, so the page breaks first. Without headers placeBand decides alone, and at the top
        // of the body a break would not help.
        if (headers > 0 && FY > FBodyTop + Epsilon && FY + headers + height(&row) > FFooterTop + Epsilon)
            newPage();
    }

    // --- sections and data

    void layoutSections(const std::vector<std::unique_ptr<TReportObject>> &sections)
    {
        for (const auto &s : sections) {
            if (!s->Visible)
                continue;
            if (s->GetType() == TReportObject::Type::Band)
                placeBand(static_cast<const TReportBand &>(*s));
            else if (s->GetType() == TReportObject::Type::Data)
                layoutData(static_cast<const TReportData &>(*s));
            else
                layoutSections(static_cast<const TReportSubReport &>(*s).Sections);
        }
    }

    void resetOwner(const void *owner)
    {
        // value returns an empty list for an owner without sums, so calling this for any page,
        // data band or group is fine.
        for (const TReportAggregate *a : FByOwner.value(owner))
            FAggregates[a].second.Reset();
    }

    // Adds the current row to the sums fed by this data band: with pageScope to those reset per
    // page, otherwise to all the others. Each row therefore needs both calls, exactly once each.
    void accumulate(const TReportData &data, bool pageScope)
    {
        for (const TReportAggregate *a : FByTarget.value(&data)) {
            auto &entry = FAggregates[a];
            if ((entry.first.ResetScope == Scope::Page) == pageScope)
                entry.second.Add(a->GetFunction(), a->EvaluateArgument(*this));
        }
    }

    void layoutData(const TReportData &data)
    {
        if (!data.Visible)
            return;
        const int found = FStateIndex.value(data.Dataset.toLower(), -1);
        // A data band without a bound dataset prints nothing and raises no error.
        if (found < 0)
            return;
        // The reference is held across the recursion into details; this works because FStates does
        // not grow after the start of the pass.
        DatasetState &state = FStates[static_cast<size_t>(found)];
        TReportDataset &dataset = *state.Dataset;
        dataset.First();
        takeRow(state);
        // Without rows neither header nor footer is printed. The condition is evaluated once, on
        // the first row, and applies to the whole data band.
        if (dataset.Eof() || !data.PrintIf.EvaluateCondition(*this))
            return;

        // Hidden groups are left out entirely, so a change of their condition does not close the
        // groups inside them.
        std::vector<const TReportGroup *> groups;
        for (const auto &g : data.Groups)
            if (g->Visible)
                groups.push_back(g.get());

        resetOwner(&data);
        keepHeadersWithRow(data.Header.get(), groups, 0, *data.Row);
        bool repeating = false;
        if (data.Header) {
            placeBand(*data.Header);
            // Pushed only after its first placement; otherwise a break during that placement would
            // print the header twice.
            if (data.Header->Repeat && data.Header->Visible) {
                FRepeatHeaders.push_back(data.Header.get());
                repeating = true;
            }
        }
        // Opened after the data header, which therefore still reads the line number of the
        // surrounding data band.
        FLines.push_back(0);
        std::vector<TReportValue> keys(groups.size());
        std::vector<TReportValue> previousRow;
        bool first = true;
        int rows = 0;
        while (!dataset.Eof()) {
            // Stops a dataset that never reports its end.
            if (++rows > 10000000)
                throw EReportError(u"Der Datensatz „%1“ endet nicht."_s.arg(data.Dataset));
            ++FLines.back();
            std::vector<TReportValue> current;
            for (const TReportGroup *g : groups)
                current.push_back(g->Condition.Evaluate(*this));
            size_t changed = 0;
            if (!first) {
                // Finds the outermost group whose value changed; all groups inside it restart too.
                // From (A, 1) to (B, 1) gives 0 and restarts both, from (A, 1) to (A, 2) gives 1
                // and restarts only the inner one. On the first row changed stays 0, so every
                // group opens.
                while (changed < groups.size() && current[changed] == keys[changed])
                    ++changed;
                if (changed < groups.size()) {
                    // Group footers belong to the rows before the change.
                    std::swap(state.Row, previousRow);
                    --FLines.back();
                    closeGroups(groups, changed);
                    ++FLines.back();
                    std::swap(state.Row, previousRow);
                }
            }
            // The first row was handled together with the data header before the loop.
            if (!first)
                keepHeadersWithRow(nullptr, groups, changed, *data.Row);
            for (size_t i = changed; i < groups.size(); ++i) {
                // Must follow closeGroups, which still prints the sums of the finished group.
                resetOwner(groups[i]);
                if (groups[i]->Header)
                    placeBand(*groups[i]->Header);
            }
            keys = std::move(current);

            // Added before the row is placed, so a sum in the row band is a running total that
            // includes the row: 10, 20, 30 print as 10, 30, 60.
            accumulate(data, false);
            // Page sums wait until the sheet is settled. Added earlier, a row that moves to the
            // next sheet would be counted in the footer of the old one.
            placeBand(*data.Row, true, [&] { accumulate(data, true); });
            for (const auto &detail : data.Details)
                layoutData(*detail);

            // Saved before takeRow overwrites it, for the group footers that may follow.
            previousRow = state.Row;
            first = false;
            dataset.Next();
            // At the end the last row stays loaded, so the closing group footers and the data
            // footer can still read its fields.
            if (!dataset.Eof())
                takeRow(state);
        }
        closeGroups(groups, 0);
        // Removed before the data footer, so a footer that moves to a new sheet does not bring the
        // repeated header along.
        if (repeating)
            FRepeatHeaders.pop_back();
        if (data.Footer)
            placeBand(*data.Footer);
        // Closed after the footer, where the line number thus equals the number of rows.
        FLines.pop_back();
    }

    void closeGroups(const std::vector<const TReportGroup *> &groups, size_t from)
    {
        // Innermost group first. The index is unsigned and is lowered after the comparison: three
        // groups from 1 visit 2, then 1.
        for (size_t i = groups.size(); i-- > from;)
            if (groups[i]->Footer)
                placeBand(*groups[i]->Footer);
    }
};

} // namespace

TPreparedReport LayoutReport(const TReportRunInput &input)
{
    // Without a template the result is a report with no pages.
    if (!input.Template)
        return {};
    return TLayoutEngine(input).Run();
}

void CheckReportAggregates(const TReportTemplate &reportTemplate)
{
    // Performs the same checks as the layout, but needs no datasets. The bindings are discarded;
    // only a raised EReportError matters.
    bindAggregates(reportTemplate);
}
