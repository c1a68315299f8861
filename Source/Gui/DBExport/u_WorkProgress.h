#pragma once
// The progress window of transfers to and from the export server: one for the whole
// program, over the program's other windows, which it disables while it is shown.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class TDBERestAdminClient;

class TWorkProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TWorkProgressForm(QWidget *owner = nullptr);
    QLabel *lblInfo;
    QProgressBar *pgbProgress;
    QLabel *lblSize;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override { }
};

/// The class operations of the progress window.
class TWinHttpProgress
{
public:
    /// Shows the window unless one is shown; a marquee bar says "Bitte warten...".
    static void Start(bool marquee);
    /// Enables the other windows again and frees the window.
    static void Finish();
    /// Moves the bar in steps of more than 2 percent and shows both sizes; a total of 0
    /// shows the current size alone.
    static void Update(qint64 current, qint64 total);
    /// The shown window, or null.
    static TWorkProgressForm *Window();
    /// One progress notification of a transfer: the first starts the window (a marquee
    /// while the total is unknown), the last (current = total) finishes it.
    static void Notify(qint64 current, qint64 total);
};

/// "512 B", "1,5 KB", "2,3 MB", "1,1 GB".
QString FormatByteSize(qint64 bytes);

/// Binds the client's progress to the progress window for one transfer; afterwards the
/// previous handler is back and the window is gone, also when the transfer failed.
class TTransferProgress
{
public:
    explicit TTransferProgress(TDBERestAdminClient &client);
    ~TTransferProgress();
    TTransferProgress(const TTransferProgress &) = delete;
    TTransferProgress &operator=(const TTransferProgress &) = delete;

private:
    TDBERestAdminClient &FClient;
    std::function<void(qint64, qint64)> FPrevious;
    bool FDone = false;
};
