/*
 * Turns script source into a syntax tree by recursive descent over a token list made beforehand.
 * ParseProgram and ParseExpression tokenize the text and hand the tokens to a Parser used once,
 * whose methods move one shared position forward. A syntax error is thrown as ParseError and
 * caught at a statement, routine header or block header, where it is recorded and parsing goes on,
 * so one run can report several faults. The stack of open constructs decides which closing words
 * end a block. Blocks and expressions share one depth count.
 */
#include "platform/script/Parser.h"

#include <algorithm>

namespace rv::script {

namespace {

using namespace ast;

// Thrown inside the parser to abandon the current statement.
struct ParseError {
  Diagnostic diag;
  bool silent = false;  // the lexer reported the fault already
};

// Nesting of expressions and blocks deeper than this is refused, which keeps
// the parser, the compiler and the run on a bounded native stack.
constexpr int kMaxNesting = 200;

// Relies on the token list ending in an End token, which the loops use to stop. The list is not
// changed after construction, so a reference from Cur or Take stays valid while parsing moves on;
// many methods keep their keyword token this way for later messages.
class Parser {
public:
  Parser(std::vector<Token> tokens, std::vector<Diagnostic>& errors)
      : t_(std::move(tokens)), errors_(errors) {}

  // Statements outside routines are gathered in prog.main, wherever they stand between the
  // routines.
  ast::Program ParseAll() {
    ast::Program prog;
    for (;;) {
      SkipSeparators();
      if (Is(Tok::End)) break;
      // Must come before the terminator test, because TerminatorAt also counts Function and Sub as
      // terminators.
      if (Is(Tok::Function) || Is(Tok::Sub)) {
        Guard([&] { prog.routines.push_back(ParseRoutine()); });
        continue;
      }
      // With no construct open at this level, a stray "Next" or "End If" closes nothing, so it is
      // reported and its line dropped.
      if (StartsTerminator()) {
        Error(Cur(), Unexpected());
        SkipLine();
        continue;
      }
      Statement(prog.main);
    }
    return prog;
  }

  // Leading and trailing newlines and colons are allowed, but the expression must use up the rest.
  // There is no next statement to recover to, so the first error ends the parse with a null
  // result.
  ExprPtr SingleExpression() {
    ExprPtr e;
    try {
      SkipSeparators();
      e = Expression();
      SkipSeparators();
      if (!Is(Tok::End)) Fail(Cur(), "Expected end of expression, found " + Spell(Cur()));
    } catch (ParseError& err) {
      Record(err);
      return nullptr;
    }
    return e;
  }

private:
  // ---- token access ----
  const Token& Cur() const { return t_[pos_]; }
  // Clamped to the last token, so looking ahead near the end gives End again.
  const Token& Peek(std::size_t n = 1) const { return t_[std::min(pos_ + n, t_.size() - 1)]; }
  bool Is(Tok k) const { return Cur().kind == k; }
  const Token& Take() {
    const Token& t = t_[pos_];
    // The last token is never passed, so Cur stays valid however often End is taken.
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  bool Accept(Tok k) {
    if (!Is(k)) return false;
    Take();
    return true;
  }
  void Expect(Tok k) {
    if (!Accept(k)) Fail(Cur(), "Expected " + TokName(k) + ", found " + Spell(Cur()));
  }
  static std::string Spell(const Token& t) {
    if (t.kind == Tok::Ident) return "'" + t.text + "'";
    if (t.kind == Tok::Number) return "number " + t.text;
    if (t.kind == Tok::String) return "string";
    return TokName(t.kind);
  }

  [[noreturn]] void Fail(const Token& at, std::string msg) {
    // An Invalid token was reported by the lexer, so the error still abandons the statement but
    // Record adds no second message.
    throw ParseError{{at.line, at.column, std::move(msg)}, at.kind == Tok::Invalid};
  }
  void Record(const ParseError& err) {
    if (!err.silent) errors_.push_back(err.diag);
  }
  std::string Unexpected() const {
    // Names both words, as in "Unexpected 'End If'", since "End" alone would not tell which block
    // is meant.
    if (Is(Tok::EndKw) && IsKeyword(Peek().kind)) return "Unexpected 'End " + Peek().text + "'";
    return "Unexpected " + Spell(Cur());
  }
  // Records a message without throwing, for faults after which the current construct can still be
  // finished.
  void Error(const Token& at, std::string msg) { errors_.push_back({at.line, at.column, std::move(msg)}); }

  bool AtStatementEnd() const {
    // Else ends a statement only inside a one-line If, as in "If a Then b Else c"; elsewhere it is
    // left to the block parser or reported.
    return Is(Tok::Newline) || Is(Tok::Colon) || Is(Tok::End) || (singleLineIf_ > 0 && Is(Tok::Else));
  }
  void SkipSeparators() {
    while (Is(Tok::Newline) || Is(Tok::Colon)) Take();
  }
  // Stops on the newline without taking it, so the position then counts as the end of a statement.
  void SkipLine() {
    while (!Is(Tok::Newline) && !Is(Tok::End)) Take();
  }
  void EndStatement() {
    if (!AtStatementEnd()) Fail(Cur(), "Expected end of statement, found " + Spell(Cur()));
  }

  // Runs one parse step; a parse error is recorded and the rest of the line skipped.
  template <class F>
  void Guard(F&& f) {
    const int depth = depth_;
    // SingleLineIf raises and lowers this count by hand, so an error thrown inside it leaves the
    // count raised. Without the restore, later lines would accept Else as the end of a statement.
    const int single = singleLineIf_;
    try {
      f();
    } catch (ParseError& err) {
      Record(err);
      depth_ = depth;
      singleLineIf_ = single;
      SkipLine();
    }
  }

  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxNesting) {
        // A constructor that throws gets no destructor call, so the count is taken back here.
        // Level 200 is accepted and level 201 refused.
        --p.depth_;
        p.Fail(p.Cur(), "Nested too deeply");
      }
    }
    ~DepthGuard() { --p.depth_; }
  };

  // ---- routines ----
  Routine ParseRoutine() {
    Routine r;
    const Token& kw = Take();
    r.isFunction = kw.kind == Tok::Function;
    r.line = kw.line;
    r.column = kw.column;
    // A faulty header is reported and its line skipped; the body is still
    // parsed as this routine's, so its End is not reported again.
    try {
      RoutineHeader(r);
    } catch (ParseError& err) {
      Record(err);
      SkipLine();
    }
    const Tok closing = r.isFunction ? Tok::Function : Tok::Sub;
    // Only the matching end is opened: inside a Function, "End Sub" is reported as unexpected and
    // skipped, and the body goes on.
    open_.push_back(closing == Tok::Function ? Term::EndFunction : Term::EndSub);
    ParseBlockInto(r.body);
    open_.pop_back();
    if (IsEnd(closing)) {
      Take();
      Take();
      EndStatementOrRecover();
    } else {
      // Reported at the opening keyword, since the block ended at the next routine or at the end
      // of the source. That token is left for ParseAll.
      Error(kw, std::string(r.isFunction ? "'Function'" : "'Sub'") + " without " +
                    (r.isFunction ? "'End Function'" : "'End Sub'"));
    }
    return r;
  }

  // The parameter list may be missing or empty. Parameters are stored one by one, so those read
  // before a fault stay in the routine.
  void RoutineHeader(Routine& r) {
    if (!Is(Tok::Ident)) Fail(Cur(), "Expected a routine name, found " + Spell(Cur()));
    r.name = Take().text;
    if (Accept(Tok::LParen)) {
      if (!Is(Tok::RParen)) {
        do {
          Param p;
          // ByVal clears the flag, while an explicit ByRef is read and leaves the parameter's
          // default as it is.
          if (Accept(Tok::ByVal)) p.byRef = false;
          else Accept(Tok::ByRef);
          if (!Is(Tok::Ident)) Fail(Cur(), "Expected a parameter name, found " + Spell(Cur()));
          const Token& n = Take();
          p.name = n.text;
          p.line = n.line;
          p.column = n.column;
          // Empty parentheses after a parameter name are checked for their closing half and not
          // recorded.
          if (Accept(Tok::LParen)) Expect(Tok::RParen);
          SkipAsType();
          r.params.push_back(std::move(p));
        } while (Accept(Tok::Comma));
      }
      Expect(Tok::RParen);
    }
    SkipAsType();
    EndStatement();
  }

  // A type is one word, a name or a keyword, and is dropped: the tree carries no declared types.
  void SkipAsType() {
    if (Accept(Tok::As)) {
      if (!Is(Tok::Ident) && !IsKeyword(Cur().kind)) Fail(Cur(), "Expected a type name");
      Take();
    }
  }

  // ---- blocks ----
  enum class Term { EndIf, ElseBranch, EndFunction, EndSub, EndSelect, CaseBranch, Next, Loop, Wend };

  bool IsEnd(Tok what) const { return Is(Tok::EndKw) && Peek().kind == what; }

  // The block terminator at the current token, if any.
  bool TerminatorAt(Term& term) const {
    switch (Cur().kind) {
      case Tok::EndKw:
        switch (Peek().kind) {
          case Tok::If: term = Term::EndIf; return true;
          case Tok::Function: term = Term::EndFunction; return true;
          case Tok::Sub: term = Term::EndSub; return true;
          case Tok::Select: term = Term::EndSelect; return true;
          case Tok::While: term = Term::Wend; return true;
          default: return false;
        }
      case Tok::Else:
      case Tok::ElseIf: term = Term::ElseBranch; return true;
      case Tok::Case: term = Term::CaseBranch; return true;
      case Tok::Next: term = Term::Next; return true;
      case Tok::Loop: term = Term::Loop; return true;
      case Tok::Wend: term = Term::Wend; return true;
      case Tok::Function:
      // One value serves both words; ParseBlockInto tests the tokens themselves, so a new routine
      // ends each open block whatever is on the stack.
      case Tok::Sub: term = Term::EndFunction; return true;  // a routine inside a routine
      default: return false;
    }
  }
  bool StartsTerminator() const {
    Term t;
    return TerminatorAt(t);
  }
  // Searches the whole stack, not just the innermost construct. In a For holding an If that lacks
  // its End If, "Next" is accepted through the For: the If's block ends there and reports its
  // missing end, and the For still finds its Next.
  bool Accepted(Term t) const {
    for (const Term o : open_) {
      if (o == t) return true;
      // An Else or ElseIf belongs to an open If, and a Case to an open Select, which are stacked
      // under their end words.
      if (t == Term::ElseBranch && o == Term::EndIf) return true;
      if (t == Term::CaseBranch && o == Term::EndSelect) return true;
    }
    return false;
  }

  // Statements up to a terminator that some open construct accepts.
  void ParseBlockInto(Block& block) {
    DepthGuard depth(*this);
    for (;;) {
      SkipSeparators();
      if (Is(Tok::End)) return;
      Term term;
      if (TerminatorAt(term)) {
        if (Accepted(term) || Is(Tok::Function) || Is(Tok::Sub)) return;
        // A terminator that no open construct wants is reported and its line skipped, and the
        // block continues.
        Error(Cur(), Unexpected());
        SkipLine();
        continue;
      }
      Statement(block);
    }
  }

  void EndStatementOrRecover() {
    if (!AtStatementEnd()) {
      Error(Cur(), "Expected end of statement, found " + Spell(Cur()));
      SkipLine();
    }
  }

  // ---- statements ----
  void Statement(Block& block) {
    const std::size_t before = pos_;
    Guard([&] {
      StmtPtr s = ParseStatement();
      // Reached only when the whole statement parsed; one abandoned by an error leaves nothing in
      // the block.
      if (s) block.push_back(std::move(s));
    });
    if (pos_ == before) Take();  // always make progress
  }

  StmtPtr NewStmt(Stmt::Kind k, const Token& at) {
    auto s = std::make_unique<Stmt>();
    s->kind = k;
    s->line = at.line;
    s->column = at.column;
    return s;
  }

  StmtPtr ParseStatement() {
    const Token& first = Cur();
    switch (first.kind) {
      case Tok::Dim: return ParseDim();
      case Tok::If: return ParseIf();
      case Tok::For: return Peek().kind == Tok::Each ? ParseForEach() : ParseFor();
      case Tok::While: return ParseWhile();
      case Tok::Do: return ParseDo();
      case Tok::Select: return ParseSelect();
      case Tok::Exit: return ParseExit();
      // Set yields the same tree as a plain assignment, and the word itself is not recorded.
      case Tok::Set: {
        Take();
        StmtPtr s = ParseSimple();
        if (s->kind != Stmt::Kind::Assign) Fail(first, "Expected an assignment after 'Set'");
        return s;
      }
      case Tok::Call: {
        Take();
        // The flag keeps the argument of "Call Foo(x)" from being marked as parenthesized.
        StmtPtr s = ParseSimple(true);
        if (s->kind != Stmt::Kind::Call) Fail(first, "Expected a call after 'Call'");
        return s;
      }
      case Tok::Ident: return ParseSimple();
      default: Fail(first, "Expected a statement, found " + Spell(first));
    }
  }

  // An assignment or a call, with or without parentheses.
  StmtPtr ParseSimple(bool afterCall = false) {
    const Token& first = Cur();
    if (!Is(Tok::Ident)) Fail(first, "Expected a name, found " + Spell(first));
    // Postfix stops before operators, so in "a = b = c" the first "=" assigns and the second is
    // read by Expression as a comparison. For the same reason "Foo -1" is a call with the argument
    // -1.
    ExprPtr e = Postfix();
    if (Accept(Tok::Eq)) {
      if (e->kind != Expr::Kind::Name && e->kind != Expr::Kind::Member && e->kind != Expr::Kind::Call)
        Fail(first, "Cannot assign to this expression");
      StmtPtr s = NewStmt(Stmt::Kind::Assign, first);
      s->target = std::move(e);
      s->value = Expression();
      EndStatement();
      return s;
    }
    StmtPtr s = NewStmt(Stmt::Kind::Call, first);
    if (!AtStatementEnd()) {
      // A call without parentheses: "Foo a, b", also "Foo (a), b".
      ExprPtr call = std::make_unique<Expr>();
      call->kind = Expr::Kind::Call;
      call->line = e->line;
      call->column = e->column;
      // For "Foo (a), b" Postfix has already built a call of Foo with a. The comma shows that the
      // parentheses belonged to the first argument, so that call is taken apart and a becomes the
      // first of two arguments, marked as parenthesized.
      if (e->kind == Expr::Kind::Call && !e->brackets && e->args.size() == 1 && Is(Tok::Comma)) {
        e->args[0]->parenthesized = true;
        call->args.push_back(std::move(e->args[0]));
        call->a = std::move(e->a);
        Take();
      } else {
        // What remains must be a plain name or member, so "Foo(a) b" is refused here.
        if (e->kind != Expr::Kind::Name && e->kind != Expr::Kind::Member)
          Fail(Cur(), "Expected end of statement, found " + Spell(Cur()));
        call->a = std::move(e);
      }
      do call->args.push_back(Expression());
      while (Accept(Tok::Comma));
      e = std::move(call);
    } else if (e->kind != Expr::Kind::Name && e->kind != Expr::Kind::Member && e->kind != Expr::Kind::Call) {
      Fail(first, "Expected a statement");
    } else if (!afterCall && e->kind == Expr::Kind::Call && !e->brackets && e->args.size() == 1) {
      // "Foo(x)" as a statement: the parentheses belong to the argument, so
      // it goes by value, as in the Basic this dialect follows ("Call Foo(x)"
      // passes it by reference).
      e->args[0]->parenthesized = true;
    }
    EndStatement();
    s->target = std::move(e);
    return s;
  }

  StmtPtr ParseDim() {
    StmtPtr s = NewStmt(Stmt::Kind::Dim, Take());
    do {
      if (!Is(Tok::Ident)) Fail(Cur(), "Expected a variable name, found " + Spell(Cur()));
      const Token& n = Take();
      DimItem item;
      item.name = n.text;
      item.line = n.line;
      item.column = n.column;
      if (Accept(Tok::LParen)) {
        // "Dim a()" is an array with no bounds, and "Dim a(3, 4)" has two. The bounds are
        // expressions and need not be constants here.
        item.isArray = true;
        if (!Is(Tok::RParen)) {
          do item.bounds.push_back(Expression());
          while (Accept(Tok::Comma));
        }
        Expect(Tok::RParen);
      }
      SkipAsType();
      s->dims.push_back(std::move(item));
    } while (Accept(Tok::Comma));
    EndStatement();
    return s;
  }

  // A condition of a block header; on error the rest of the line is skipped
  // and the block is still parsed, so its end is not reported twice.
  ExprPtr HeaderExpr(const Token& at) {
    try {
      return Expression();
    } catch (ParseError& err) {
      // The skip below also stops at Then, so a bad condition in "If ... Then" still lets ParseIf
      // find its Then.
      Record(err);
      while (!Is(Tok::Newline) && !Is(Tok::End) && !Is(Tok::Then)) Take();
      // A placeholder keeps the condition from being null, which in a Do loop means "no
      // condition", and keeps conditions and blocks of an If paired.
      auto dummy = std::make_unique<Expr>();
      dummy->line = at.line;
      dummy->column = at.column;
      dummy->literal = Value(false);
      return dummy;
    }
  }

  // conds[i] belongs to blocks[i], one pair for the If and one for each ElseIf; the Else branch is
  // kept apart in elseBlock.
  StmtPtr ParseIf() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::If, kw);
    s->conds.push_back(HeaderExpr(kw));
    Expect(Tok::Then);
    // What follows Then picks the form: a line end opens a block that needs End If, anything else
    // is a one-line If.
    if (!Is(Tok::Newline) && !Is(Tok::End)) return SingleLineIf(std::move(s));
    s->blocks.emplace_back();
    // One entry covers all the branches, because Accepted lets it stand for Else and ElseIf too.
    open_.push_back(Term::EndIf);
    ParseBlockInto(s->blocks.back());
    for (;;) {
      if (Is(Tok::ElseIf)) {
        const Token& ei = Take();
        s->conds.push_back(HeaderExpr(ei));
        Expect(Tok::Then);
        s->blocks.emplace_back();
        ParseBlockInto(s->blocks.back());
        continue;
      }
      if (Is(Tok::Else) && !s->hasElse) {
        Take();
        s->hasElse = true;
        ParseBlockInto(s->elseBlock);
        continue;
      }
      break;
    }
    open_.pop_back();
    if (IsEnd(Tok::If)) {
      Take();
      Take();
      EndStatement();
    } else {
      Error(kw, "'If' without 'End If'");
    }
    return s;
  }

  StmtPtr SingleLineIf(StmtPtr s) {
    // A count and not a flag, because one-line Ifs nest. In "If a Then If b Then c Else d" the
    // inner If takes the Else.
    ++singleLineIf_;
    s->blocks.emplace_back();
    SimpleList(s->blocks.back());
    if (Accept(Tok::Else)) {
      s->hasElse = true;
      SimpleList(s->elseBlock);
    }
    // Lowered before the end check, so a surplus Else after the outermost If is an error, while
    // after an inner If it may still belong to the outer one.
    --singleLineIf_;
    EndStatement();
    return s;
  }

  // Statements separated by ":" up to the end of the line or an Else.
  void SimpleList(Block& block) {
    for (;;) {
      DepthGuard depth(*this);
      // Calls ParseStatement without a Guard, so an error in any part abandons the whole one-line
      // If.
      StmtPtr st = ParseStatement();
      if (st) block.push_back(std::move(st));
      if (!Accept(Tok::Colon)) break;
      // A colon may be the last thing before the line end or an Else.
      if (Is(Tok::Newline) || Is(Tok::End) || Is(Tok::Else)) break;
    }
  }

  StmtPtr ParseFor() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::For, kw);
    if (!Is(Tok::Ident)) Fail(Cur(), "Expected a loop variable, found " + Spell(Cur()));
    // Primary reads just the name, which leaves the "=" to be checked as part of the loop header.
    s->target = Primary();
    Expect(Tok::Eq);
    s->value = HeaderExpr(kw);
    Expect(Tok::To);
    s->limit = HeaderExpr(kw);
    // Without a Step the field is left unset here, with no literal 1 put in.
    if (Accept(Tok::Step)) s->step = HeaderExpr(kw);
    EndStatement();
    LoopBody(*s, Term::Next, kw, "'For' without 'Next'");
    return s;
  }

  StmtPtr ParseForEach() {
    const Token& kw = Take();
    Take();  // Each
    StmtPtr s = NewStmt(Stmt::Kind::ForEach, kw);
    if (!Is(Tok::Ident)) Fail(Cur(), "Expected a loop variable, found " + Spell(Cur()));
    s->target = Primary();
    Expect(Tok::In);
    s->value = HeaderExpr(kw);
    EndStatement();
    LoopBody(*s, Term::Next, kw, "'For Each' without 'Next'");
    return s;
  }

  // Shared by For, For Each and While. A terminator that belongs to an outer construct is not
  // taken, so that construct can still close after the missing end is reported at kw.
  void LoopBody(Stmt& s, Term term, const Token& kw, const char* missing) {
    open_.push_back(term);
    ParseBlockInto(s.body);
    open_.pop_back();
    Term found;
    if (TerminatorAt(found) && found == term) {
      if (term == Term::Next) {
        Take();
        // The name after Next is optional and is not compared with the loop variable.
        if (Is(Tok::Ident)) Take();  // Next i
      } else if (term == Term::Wend) {
        // "End While" is two tokens and "Wend" one; the first Take removes the End, the second
        // whichever word is left.
        if (Is(Tok::EndKw)) Take();
        Take();
      }
      EndStatementOrRecover();
    } else {
      Error(kw, missing);
    }
  }

  StmtPtr ParseWhile() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::While, kw);
    s->conds.push_back(HeaderExpr(kw));
    EndStatement();
    LoopBody(*s, Term::Wend, kw, "'While' without 'Wend'");
    return s;
  }

  StmtPtr ParseDo() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::Do, kw);
    s->preTest = true;
    if (Is(Tok::While) || Is(Tok::Until)) {
      s->until = Take().kind == Tok::Until;
      s->conds.push_back(HeaderExpr(kw));
    } else {
      // The null entry means "no condition" and guarantees that conds[0] exists for the test after
      // Loop.
      s->conds.push_back(nullptr);
    }
    EndStatement();
    open_.push_back(Term::Loop);
    ParseBlockInto(s->body);
    open_.pop_back();
    if (!Is(Tok::Loop)) {
      Error(kw, "'Do' without 'Loop'");
      return s;
    }
    const Token& loop = Take();
    if (Is(Tok::While) || Is(Tok::Until)) {
      // Recorded without throwing, so the rest of the line is still read. The condition at the
      // bottom then replaces the one at the top.
      if (s->conds[0]) Error(loop, "A 'Do' loop cannot have a condition at both ends");
      // "Loop Until x" ends with preTest false and until true; a loop with no condition keeps
      // preTest true.
      s->preTest = false;
      s->until = Take().kind == Tok::Until;
      s->conds[0] = HeaderExpr(loop);
    }
    EndStatementOrRecover();
    return s;
  }

  StmtPtr ParseSelect() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::Select, kw);
    Expect(Tok::Case);
    s->selector = HeaderExpr(kw);
    EndStatement();
    // This entry also lets Case end the body of the clause before it.
    open_.push_back(Term::EndSelect);
    for (;;) {
      SkipSeparators();
      if (!Is(Tok::Case)) break;
      const Token& c = Take();
      CaseClause clause;
      clause.line = c.line;
      clause.column = c.column;
      // Only the clause header is guarded: after a bad item list the body is still parsed into
      // this clause, and the Select goes on.
      Guard([&] {
        if (Accept(Tok::Else)) {
          clause.isElse = true;
        } else {
          do clause.items.push_back(ParseCaseItem());
          while (Accept(Tok::Comma));
        }
        EndStatement();
      });
      ParseBlockInto(clause.body);
      s->cases.push_back(std::move(clause));
    }
    open_.pop_back();
    if (IsEnd(Tok::Select)) {
      Take();
      Take();
      EndStatement();
    } else {
      Error(kw, "'Select Case' without 'End Select'");
    }
    return s;
  }

  // "Case 1, 5 To 9, Is > 20" gives three items: a single value in a, a range from a to b, and a
  // comparison with op set to Gt.
  CaseItem ParseCaseItem() {
    CaseItem item;
    if (Accept(Tok::Is)) {
      item.kind = CaseItem::Kind::Is;
      const Tok op = Cur().kind;
      if (op != Tok::Eq && op != Tok::Ne && op != Tok::Lt && op != Tok::Gt && op != Tok::Le && op != Tok::Ge)
        Fail(Cur(), "Expected a comparison after 'Is'");
      Take();
      item.op = op;
      // Starts below the comparison level, so "Is > 4 + 1" takes 4 + 1 as its operand and stops
      // before another comparison, And or Or.
      item.a = Level(kConcatLevel);
      return item;
    }
    item.a = Expression();
    if (Accept(Tok::To)) {
      item.kind = CaseItem::Kind::Range;
      item.b = Expression();
    }
    return item;
  }

  StmtPtr ParseExit() {
    const Token& kw = Take();
    StmtPtr s = NewStmt(Stmt::Kind::Exit, kw);
    const Tok what = Cur().kind;
    // "Exit While" is not among the forms. The word is only stored; the stack of open constructs
    // is not consulted here.
    if (what != Tok::For && what != Tok::Do && what != Tok::Function && what != Tok::Sub)
      Fail(Cur(), "Expected 'For', 'Do', 'Function' or 'Sub' after 'Exit'");
    Take();
    s->exitWhat = what;
    EndStatement();
    return s;
  }

  // ---- expressions ----
  ExprPtr NewExpr(Expr::Kind k, const Token& at) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->line = at.line;
    e->column = at.column;
    return e;
  }
  // The node takes the position of the operator, not of its left operand.
  ExprPtr Binary(const Token& op, ExprPtr a, ExprPtr b) {
    ExprPtr e = NewExpr(Expr::Kind::Binary, op);
    e->op = op.kind;
    e->a = std::move(a);
    e->b = std::move(b);
    return e;
  }

  // The binary operators from the loosest to the tightest binding; the
  // empty level is where Not stands.
  static const std::vector<std::vector<Tok>>& Levels() {
    static const std::vector<std::vector<Tok>> levels = {
        {Tok::Xor}, {Tok::Or}, {Tok::And}, {},
        {Tok::Eq, Tok::Ne, Tok::Lt, Tok::Gt, Tok::Le, Tok::Ge, Tok::Is},
        {Tok::Amp}, {Tok::Plus, Tok::Minus}, {Tok::Mod}, {Tok::Backslash}, {Tok::Star, Tok::Slash}};
    return levels;
  }
  // Index of the Amp row in Levels; it must follow if rows are added or removed before it.
  static constexpr std::size_t kConcatLevel = 5;

  ExprPtr Expression() {
    // Counts one level for each nested argument or parenthesis, as they come back through here.
    DepthGuard depth(*this);
    return Level(0);
  }

  ExprPtr Level(std::size_t k) {
    const auto& levels = Levels();
    if (k == levels.size()) return Unary();
    // Not takes an operand at its own level, which includes comparisons: "Not a = b" is Not (a =
    // b), but "Not a And b" is (Not a) And b.
    if (levels[k].empty()) {
      if (!Is(Tok::Not)) return Level(k + 1);
      DepthGuard depth(*this);
      const Token& op = Take();
      ExprPtr e = NewExpr(Expr::Kind::Unary, op);
      e->op = Tok::Not;
      e->a = Level(k);
      return e;
    }
    ExprPtr e = Level(k + 1);
    while (std::find(levels[k].begin(), levels[k].end(), Cur().kind) != levels[k].end()) {
      const Token& op = Take();
      // The right operand comes from the next tighter level, which makes operators of one row
      // group from the left: 10 - 4 - 3 is (10 - 4) - 3 = 3.
      e = Binary(op, std::move(e), Level(k + 1));
    }
    return e;
  }

  // A sign before an operand: "+" is dropped, "-" negates.  Signs may
  // repeat (self parses what follows one); without a sign next parses the
  // operand.
  ExprPtr Signed(ExprPtr (Parser::*self)(), ExprPtr (Parser::*next)()) {
    if (!Is(Tok::Minus) && !Is(Tok::Plus)) return (this->*next)();
    // Repeated signs recurse without going through Expression, so they need their own depth count.
    DepthGuard depth(*this);
    const Token& op = Take();
    ExprPtr inner = (this->*self)();
    if (op.kind == Tok::Plus) return inner;
    ExprPtr e = NewExpr(Expr::Kind::Unary, op);
    e->op = Tok::Minus;
    e->a = std::move(inner);
    return e;
  }
  // The sign is read outside the power, so -2 ^ 2 is -(2 ^ 2) = -4.
  ExprPtr Unary() { return Signed(&Parser::Unary, &Parser::Power); }
  ExprPtr Power() {
    ExprPtr e = Postfix();
    while (Is(Tok::Caret)) {
      const Token& op = Take();
      // The loop groups from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
      e = Binary(op, std::move(e), PowerOperand());
    }
    return e;
  }
  // Lets an exponent carry its own sign, as in 2 ^ -1, without drawing a following ^ into it.
  ExprPtr PowerOperand() { return Signed(&Parser::PowerOperand, &Parser::Postfix); }

  // Each step wraps what was read so far, so in a.b(1)[2] the outermost node is the bracket call
  // and the name a lies deepest.
  ExprPtr Postfix() {
    ExprPtr e = Primary();
    for (;;) {
      if (Is(Tok::Dot)) {
        Take();
        const Token& n = Cur();
        // Keywords are allowed after a dot, so a member may be called Next or Select.
        if (n.kind != Tok::Ident && !IsKeyword(n.kind)) Fail(n, "Expected a member name, found " + Spell(n));
        Take();
        ExprPtr m = NewExpr(Expr::Kind::Member, n);
        m->name = n.text;
        m->a = std::move(e);
        e = std::move(m);
      } else if (Is(Tok::LParen) || Is(Tok::LBracket)) {
        DepthGuard depth(*this);
        const Token& open = Take();
        const bool brackets = open.kind == Tok::LBracket;
        const Tok close = brackets ? Tok::RBracket : Tok::RParen;
        ExprPtr c = NewExpr(Expr::Kind::Call, open);
        // The call is placed at the start of its callee, replacing the position of the opening
        // bracket.
        c->line = e->line;
        c->column = e->column;
        c->brackets = brackets;
        if (!Is(close)) {
          do c->args.push_back(Expression());
          while (Accept(Tok::Comma));
        }
        Expect(close);
        c->a = std::move(e);
        e = std::move(c);
      } else {
        return e;
      }
    }
  }

  ExprPtr Primary() {
    const Token& t = Cur();
    switch (t.kind) {
      case Tok::Number: {
        ExprPtr e = NewExpr(Expr::Kind::Literal, Take());
        e->literal = t.number;
        return e;
      }
      case Tok::String: {
        ExprPtr e = NewExpr(Expr::Kind::Literal, Take());
        e->literal = Value(t.text);
        return e;
      }
      case Tok::True:
      case Tok::False: {
        ExprPtr e = NewExpr(Expr::Kind::Literal, Take());
        e->literal = Value(t.kind == Tok::True);
        return e;
      }
      case Tok::Null: {
        ExprPtr e = NewExpr(Expr::Kind::Literal, Take());
        e->literal = Value::Null();
        return e;
      }
      // The literal keeps the initial value of a new node.
      case Tok::Empty: return NewExpr(Expr::Kind::Literal, Take());
      case Tok::Nothing: {
        ExprPtr e = NewExpr(Expr::Kind::Literal, Take());
        e->literal = Value::Nothing();
        return e;
      }
      case Tok::Ident: {
        ExprPtr e = NewExpr(Expr::Kind::Name, Take());
        e->name = t.text;
        return e;
      }
      case Tok::LParen: {
        Take();
        ExprPtr e = Expression();
        Expect(Tok::RParen);
        // No node is made for parentheses; the flag on the inner expression is their only trace,
        // and it tells "Foo (x)" from "Foo x".
        e->parenthesized = true;
        return e;
      }
      default: Fail(t, "Expected an expression, found " + Spell(t));
    }
  }

  std::vector<Token> t_;
  std::vector<Diagnostic>& errors_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Number of one-line Ifs being parsed; AtStatementEnd reads it.
  int singleLineIf_ = 0;
  // The end each enclosing construct waits for, innermost last. ParseBlockInto reads it, and the
  // construct that pushed an entry pops it after its body.
  std::vector<Term> open_;
};

}  // namespace

ast::Program ParseProgram(std::string_view source, std::vector<Diagnostic>& errors) {
  // The whole source is tokenized first, so messages from the lexer come before those of the
  // parser and are not sorted by line.
  std::vector<Token> tokens = Tokenize(source, errors);
  return Parser(std::move(tokens), errors).ParseAll();
}

// Null means the parse failed. If the parser stopped at an Invalid token, the only message is the
// one from the lexer.
ast::ExprPtr ParseExpression(std::string_view source, std::vector<Diagnostic>& errors) {
  std::vector<Token> tokens = Tokenize(source, errors);
  return Parser(std::move(tokens), errors).SingleExpression();
}

}  // namespace rv::script
