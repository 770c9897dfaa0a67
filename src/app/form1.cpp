// The main window as a whole: its creation from the form data, start-up and close.
#include "app/form1.h"

#include <ctime>
#include <map>

#include "engine/game_state.h"
#include "engine/random.h"
#include "players/class_folder.h"
#include "rules/levels.h"

using namespace widgets;

TForm1* Form1 = nullptr;

namespace {

// Resolves the handler names of the form data to this window's methods.
class Form1Binder : public Binder {
 public:
  explicit Form1Binder(TForm1& form) : form_(form) {}

  Notify notify(const std::string& handler) override {
    using Method = void (TForm1::*)(Component&);
    static const std::map<std::string, Method> methods = {
        {"FormCreate", &TForm1::FormCreate},         {"FormClose", &TForm1::FormClose},
        {"Timer1Timer", &TForm1::Timer1Timer},       {"Timer2Timer", &TForm1::Timer2Timer},
        {"Timer3Timer", &TForm1::Timer3Timer},       {"Edit9Change", &TForm1::Edit9Change},
        {"commenceClick", &TForm1::commenceClick},   {"BitBtn1Click", &TForm1::BitBtn1Click},
        {"BitBtn2Click", &TForm1::BitBtn2Click},     {"BitBtn3Click", &TForm1::BitBtn3Click},
        {"BitBtn4Click", &TForm1::BitBtn4Click},     {"BitBtn5Click", &TForm1::BitBtn5Click},
        {"ComboBox1Change", &TForm1::ComboBox1Change}, {"MenuItem1Click", &TForm1::MenuItem1Click},
        {"MenuItem2Click", &TForm1::MenuItem2Click}, {"MenuItem4Click", &TForm1::MenuItem4Click},
        {"MenuItem5Click", &TForm1::MenuItem5Click}, {"MenuItem6Click", &TForm1::MenuItem6Click},
        {"MenuItem7Click", &TForm1::MenuItem7Click}, {"Edit1Change", &TForm1::Edit1Change},
        {"Edit1Exit", &TForm1::Edit1Exit},           {"Edit3DblClick", &TForm1::Edit3DblClick},
        {"Edit4DblClick", &TForm1::Edit4DblClick},   {"Edit5DblClick", &TForm1::Edit5DblClick},
        {"Edit6DblClick", &TForm1::Edit6DblClick},   {"Edit7DblClick", &TForm1::Edit7DblClick},
        {"Edit8DblClick", &TForm1::Edit8DblClick},   {"Edit3Exit", &TForm1::Edit3Exit},
        {"Edit4Exit", &TForm1::Edit4Exit},           {"Edit5Exit", &TForm1::Edit5Exit},
        {"Edit6Exit", &TForm1::Edit6Exit},           {"Edit7Exit", &TForm1::Edit7Exit},
        {"Edit8Exit", &TForm1::Edit8Exit},           {"Button5Click", &TForm1::Button5Click},
        {"Edit2DblClick", &TForm1::Edit2DblClick},
    };
    Method method = methods.at(handler);
    TForm1* form = &form_;
    return [form, method](Component& sender) { (form->*method)(sender); };
  }

  KeyNotify key(const std::string& handler) override {
    using Method = void (TForm1::*)(Component&, char&);
    static const std::map<std::string, Method> methods = {
        {"Edit1KeyPress", &TForm1::Edit1KeyPress},
        {"Edit4KeyPress", &TForm1::Edit4KeyPress},
    };
    Method method = methods.at(handler);
    TForm1* form = &form_;
    return [form, method](Component& sender, char& key) { (form->*method)(sender, key); };
  }

 private:
  TForm1& form_;
};

}  // namespace

TForm1::TForm1() : Form("Form1") {
  Form1Binder binder(*this);
  load(form1Description(), binder);

  Label1 = &get<Label>("Label1");
  Image1 = &get<Image>("Image1");
  Label2 = &get<Label>("Label2");
  Edit4 = &get<Edit>("Edit4");
  Edit9 = &get<Edit>("Edit9");
  Edit1 = &get<Edit>("Edit1");
  Edit8 = &get<Edit>("Edit8");
  Edit7 = &get<Edit>("Edit7");
  Edit6 = &get<Edit>("Edit6");
  Edit3 = &get<Edit>("Edit3");
  Edit5 = &get<Edit>("Edit5");
  Panel2 = &get<Panel>("Panel2");
  BitBtn5 = &get<Button>("BitBtn5");
  Panel1 = &get<Panel>("Panel1");
  gauge = &get<Label>("gauge");
  Fini = &get<Panel>("Fini");
  Label4 = &get<Label>("Label4");
  BitBtn2 = &get<Button>("BitBtn2");
  BitBtn3 = &get<Button>("BitBtn3");
  BitBtn4 = &get<Button>("BitBtn4");
  Entree = &get<Panel>("Entree");
  Image2 = &get<Image>("Image2");
  Label3 = &get<Label>("Label3");
  ComboBox1 = &get<ComboBox>("ComboBox1");
  BitBtn1 = &get<Button>("BitBtn1");
  Edit2 = &get<Edit>("Edit2");
  Button5 = &get<Button>("Button5");
  ListBox1 = &get<ListBox>("ListBox1");
  ListBox2 = &get<ListBox>("ListBox2");
  commence = &get<Button>("commence");
  Timer1 = &get<Timer>("Timer1");
  Timer2 = &get<Timer>("Timer2");
  Timer3 = &get<Timer>("Timer3");
  MainMenu1 = &get<MainMenu>("MainMenu1");
  MenuItem1 = &get<MenuItem>("MenuItem1");
  MenuItem2 = &get<MenuItem>("MenuItem2");
  MenuItem3 = &get<MenuItem>("MenuItem3");
  MenuItem4 = &get<MenuItem>("MenuItem4");
  MenuItem5 = &get<MenuItem>("MenuItem5");
  MenuItem6 = &get<MenuItem>("MenuItem6");
  MenuItem7 = &get<MenuItem>("MenuItem7");
  MenuItem8 = &get<MenuItem>("MenuItem8");
  MenuItem9 = &get<MenuItem>("MenuItem9");
  MenuItem10 = &get<MenuItem>("MenuItem10");
}

void TForm1::FormCreate(Component&) {
  Toutdebut();
  preparePrivateFolder(dossier);
  seedRandom(static_cast<unsigned>(std::time(nullptr)));
  joueur = "null";
  Label3->setCaption(levelRulesText());
}

void TForm1::FormClose(Component&) { sauveResultat(); }

void TForm1::Timer1Timer(Component&) { compteur += 1; }

void TForm1::Edit9Change(Component&) {}
